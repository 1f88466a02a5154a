#pragma once

#include "ui/ColorPair.h"

#include <QImage>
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
    bool paintDirect(const QRegion& region, qreal fill);
    // Onto a QPainter or a DirectPaint; false where the end is left to draw on the copied track.
    template <typename Canvas> bool paintCopied(Canvas& canvas, const QRect& area, qreal fill);
    void keepLook(QImage::Format format, const QColor& track, const QColor& fill);
    std::optional<QRect> endImage(qreal fill, const QColor& color);
    void keepEnds(const QColor& fill);
    int copiedEnd(qreal fill) const;

    static constexpr int steps = 64;     // of a pixel, where the fill may end
    static constexpr int endColumns = 6; // that the end of a fill of barHeight may touch

    double m_value;
    ColorPair m_color;
    std::optional<ColorPair> m_ground;
    // The bar on its ground as painted once for its size and colours: the bare track, and the track
    // filled over its whole width.
    struct Look {
        QImage track;
        QImage full;
        QRgb ground = 0;
        QRgb trackColor = 0;
        QRgb fillColor = 0;
    };
    Look m_look;
    // The columns of the fill's right end for every step within its pixel, a band of rows each: a
    // run passes every step within its first minutes, so they are painted together, with one
    // painter. They keep over a change of the bar's width.
    struct Ends {
        struct Key {
            QImage::Format format = QImage::Format_Invalid;
            int height = 0;
            QRgb ground = 0;
            QRgb trackColor = 0;
            QRgb fillColor = 0;
            bool operator==(const Key&) const = default;
        } key;
        QImage bands;
    };
    Ends m_ends;
};
