#pragma once

#include "ui/ColorPair.h"
#include "ui/Layout.h"

#include <QWidget>

#include <optional>

class MIcon;
class QHBoxLayout;
class TextLabel;

// The label column that the readings of the running screen line up on.
namespace InfoLayout {

inline constexpr int labelWidth = Layout::infoLabelWidth;
inline constexpr int lineHeight = 22; // the least height of a labelled line

} // namespace InfoLayout

// A name and value pair of a reading, kept at its ideal size: never cut or wrapped. The size is
// held fixed, so a new value of the same size lays out only this item and repaints it, rather than
// laying the whole window out again; a value of another size takes its new room.
class InfoItem : public QWidget {
    Q_OBJECT

public:
    InfoItem(std::optional<QString> name, const QString& value, std::optional<ColorPair> color = std::nullopt,
             QWidget* parent = nullptr);

    void setValue(const QString& value, const ColorPair& color);
    QString value() const;
    ColorPair color() const { return m_color; }
    TextLabel* nameLabel() const { return m_name; } // null without a name
    TextLabel* valueLabel() const { return m_value; }
    // The name and the value, as read aloud.
    QString text() const;

protected:
    bool event(QEvent* event) override;

private:
    void holdSize();

    TextLabel* m_name = nullptr;
    TextLabel* m_value;
    ColorPair m_color;
};

// A labelled line of readings: an icon and a title in the label column, then the items.
class InfoLine : public QWidget {
    Q_OBJECT

public:
    InfoLine(const QString& icon, const QString& title, QWidget* parent = nullptr);

    void addItem(InfoItem* item);
    void setIcon(const QString& icon);
    MIcon* icon() const { return m_icon; }
    TextLabel* title() const { return m_title; }
    QWidget* label() const { return m_label; }
    QList<InfoItem*> items() const { return m_items; }
    // The line reads as one element: its title and every shown item.
    void updateAccessibleName();

private:
    MIcon* m_icon;
    TextLabel* m_title;
    QWidget* m_label;
    QHBoxLayout* m_content;
    QList<InfoItem*> m_items;
};

// The row label of the temperature line, also shown over the standalone lid-closed summary.
QWidget* makeInfoLabel(const QString& icon, const QString& title, MIcon** iconOut = nullptr,
                       TextLabel** titleOut = nullptr);
