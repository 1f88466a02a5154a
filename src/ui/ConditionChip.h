#pragma once

#include "ui/ColorPair.h"

#include <QWidget>

// One condition of a run on the running screen: an outlined icon and a text on the ground colour.
// It keeps its ideal size, so a long text is never cut or wrapped.
class ConditionChip : public QWidget {
    Q_OBJECT

public:
    ConditionChip(const QString& icon, const QString& text, QWidget* parent = nullptr);
    ConditionChip(const QString& icon, const QString& text, const ColorPair& color, QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    QString text() const { return m_text; }
    // A counter in the text (seconds ticking) changes the chip's size only when its shape changes.
    void setText(const QString& text);
    ColorPair color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    QString m_text;
    ColorPair m_color;
};
