#pragma once

#include "services/Sample.h"

#include <QAbstractButton>
#include <QList>

// The small chip temperature chart of the running screen, drawn as a plain button.
class SparkChart : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int chartWidth = 300;
    static constexpr int chartHeight = 54;
    static constexpr int topPadding = 14;
    static constexpr int endPadding = 4;

    explicit SparkChart(QWidget* parent = nullptr);

    void setSamples(const QList<Sample>& samples);
    QList<Sample> samples() const { return m_samples; }
    QRectF plotRect() const;

    QSize sizeHint() const override { return {chartWidth, chartHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QList<Sample> m_samples;
};
