#pragma once

#include "graphs/ChartScale.h"
#include "graphs/GraphData.h"
#include "ui/Binding.h"
#include "ui/ColorPair.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <optional>

class ColumnLayer;

// One chart of the run graph: its title above a chart of lines over the run's time, with the
// closed-lid spans shaded, guide lines, value and time axes, and the hover rule. The pointer over
// the chart sets the shared hover time, so every panel draws its rule at once.
class GraphPanel : public QWidget {
    Q_OBJECT

public:
    using Hover = Binding<std::optional<QDateTime>>;

    struct Line {
        QString id; // "chip", "ssd", "bat", "pct", "cpu"
        QString name;
        QList<GraphPoint> points;
        ColorPair color;
        qreal width = 2;
        bool label = false; // the name after the last point
        bool area = false;  // filled down to the range's lower bound
    };

    struct Content {
        QString title;
        QList<Line> lines;
        QList<ClosedSpan> spans;
        GraphData::TimeRange xDomain;
        GraphData::ValueRange yDomain;
        QList<double> ticks;
        QString unit;
        QList<double> guides;
        int height = 0;        // the chart, without its top padding
        bool showTime = false; // time labels (the lowest panel)
    };

    static constexpr int chartTopPadding = 8;
    static constexpr int axisWidth = 40;   // the value labels
    static constexpr int axisGap = 4;      // between the value labels and the plot
    static constexpr int endPadding = 72;  // room for the end labels
    static constexpr int timeLabelGap = 3; // between the plot and the time labels

    GraphPanel(Hover hover, QWidget* parent = nullptr);

    void setContent(Content content);
    const Content& content() const { return m_content; }

    // The chart's frame (its top padding included) and the plot inside it.
    QRect chartRect() const;
    QRectF plotRect() const;
    ChartScale scale() const;

    // "9:10", or "9:10 AM" in a locale with a 12-hour clock.
    static QString timeLabel(const QDateTime& time);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int titleHeight() const;
    void paintGrid(QPainter& painter, const ChartScale& scale) const;
    void paintSpans(QPainter& painter, const ChartScale& scale) const;
    void paintGuides(QPainter& painter, const ChartScale& scale) const;
    void addLine(ColumnLayer& layer, const ChartScale& scale, const Line& line) const;
    void paintHover(QPainter& painter, const ChartScale& scale) const;
    void paintAxes(QPainter& painter, const ChartScale& scale) const;

    Hover m_hover;
    Content m_content;
};
