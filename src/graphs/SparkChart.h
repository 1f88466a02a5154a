#pragma once

#include "graphs/ChartScale.h"
#include "graphs/GraphData.h"
#include "services/Sample.h"

#include <QAbstractButton>
#include <QList>

#include <optional>

// The small chip temperature chart of the running screen, drawn as a plain button: the chip
// line (broken where the recording has a long gap) over the closed-lid spans, and the highest
// chip temperature read with the lid closed marked with a dot and its label.
class SparkChart : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int chartWidth = 300;
    static constexpr int chartHeight = 54;
    static constexpr int topPadding = 14;
    static constexpr int endPadding = 4;
    static constexpr qreal peakDiameter = 6.32; // a symbol of 40 square points
    static constexpr int labelGap = 2;
    static constexpr int labelPadding = 3;

    explicit SparkChart(QWidget* parent = nullptr);

    void setSamples(const QList<Sample>& samples);
    const QList<Sample>& samples() const { return m_samples; }

    // More than one sample and at least one chip temperature: something to draw.
    static bool drawable(const QList<Sample>& samples);
    // The closed-lid sample with the highest chip temperature, the earliest on a tie.
    static std::optional<qsizetype> peak(const QList<Sample>& samples);
    // "最高 63℃" for the peak; empty without one.
    QString peakLabel() const;

    QRectF plotRect() const;
    ChartScale scale() const;
    QList<QPolygonF> strokes() const { return scale().strokes(m_points); }
    QList<QRectF> spanRects() const;
    std::optional<QPointF> peakPoint() const;
    QRectF peakLabelRect() const;

    QSize sizeHint() const override { return {chartWidth, chartHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QList<Sample> m_samples;
    QList<GraphPoint> m_points;
    QList<ClosedSpan> m_spans;
    GraphData::ValueRange m_domain;
    std::optional<qsizetype> m_peak;
};
