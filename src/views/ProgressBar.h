#pragma once

#include "ui/ColorPair.h"

#include <QWidget>

#include <optional>

class QPainter;

// The thin bar of a timed run: a track as wide as the bar is given, filled from the left by the
// fraction it shows.
class ProgressBar : public QWidget {
    Q_OBJECT

public:
    explicit ProgressBar(double value = 0, const ColorPair& color = ColorPair(), QWidget* parent = nullptr);

    static constexpr int barHeight = 6;

    void set(double value, const ColorPair& color);
    // On a ground of one colour the bar paints the ground itself, so that a move of its fill does
    // not repaint the views behind it as well.
    void setGround(const ColorPair& ground);
    double value() const { return m_value; }
    ColorPair color() const { return m_color; }
    // The share of the width that is filled: the value clamped to 0...1; not a number fills it.
    static double fraction(double value);
    qreal fillWidth() const;
    // What a move of the fill from one width to another repaints.
    QRect changedColumns(qreal before, qreal after) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintBar(QPainter& painter, qreal left, qreal right, const QRect& area, const QColor& color) const;
    void paintDrawn(QPainter& painter, const QRect& area, qreal fill) const;

    static constexpr int steps = 64; // of a pixel, where the fill may end

    double m_value;
    ColorPair m_color;
    std::optional<ColorPair> m_ground;
};
