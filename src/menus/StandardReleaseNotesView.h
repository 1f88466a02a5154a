#pragma once

#include "menus/StandardMenus.h"

#include <QScrollArea>

class QLabel;

// The release notes, line by line, in the colours of their own palette; selectable text.
class StandardReleaseNotesView : public QScrollArea {
    Q_OBJECT

public:
    explicit StandardReleaseNotesView(const StandardMenus::Palette& palette,
                                      QList<StandardMenus::NoteLine> lines = StandardMenus::loadReleaseNotes(),
                                      QWidget* parent = nullptr);

    const QList<StandardMenus::NoteLine>& lines() const { return m_lines; }
    // The colour of a palette pair in the appearance shown now.
    QColor color(const StandardMenus::ColorPair& pair) const;

    static constexpr int padding = 24;
    static constexpr int rowSpacing = 8;

private:
    void addLine(QLayout* layout, const StandardMenus::NoteLine& line);
    QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const StandardMenus::ColorPair* colour);
    void applyColours();

    StandardMenus::Palette m_palette;
    QList<StandardMenus::NoteLine> m_lines;
    QList<std::pair<QLabel*, const StandardMenus::ColorPair*>> m_labels;
};
