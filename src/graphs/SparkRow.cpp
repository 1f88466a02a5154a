/*
 * Places the spark chart in an indented row and ties it to the recorder: each samplesChanged
 * signal runs refresh(), which fetches the samples, feeds the chart and shows or hides the row. A
 * click on the chart is passed on to the given function, if there is one.
 */
#include "graphs/SparkRow.h"

#include "graphs/SparkChart.h"
#include "model/L.h"
#include "services/SampleRecorder.h"
#include "ui/Layout.h"
#include "ui/ToolTip.h"

#include <QEvent>
#include <QHBoxLayout>

// The recorder is held by reference and read at each refresh, so it must outlive the row.
SparkRow::SparkRow(SampleRecorder& recorder, std::function<void()> open, QWidget* parent)
    : QWidget(parent), m_recorder(recorder), m_open(std::move(open)), m_chart(new SparkChart)
{
    ToolTip::set(m_chart, L(QStringLiteral("クリックすると、グラフを大きく表示します")));
    m_chart->setAccessibleName(L(QStringLiteral("温度のグラフを開く")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Layout::infoLabelWidth, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_chart, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch();
    connect(m_chart, &QAbstractButton::clicked, this, [this] {
        if (m_open)
            m_open();
    });
    connect(&m_recorder, &SampleRecorder::samplesChanged, this, &SparkRow::refresh);
    refresh();
}

void SparkRow::refresh()
{
    const QList<Sample> samples = m_recorder.samples();
    const bool shown = SparkChart::drawable(samples);
    m_chart->setSamples(shown ? samples : QList<Sample>());
    // Shown only as a child: a row without a parent would otherwise become a window of its own.
    if (!shown)
        hide();
    else if (parentWidget())
        show();
}

bool SparkRow::event(QEvent* event)
{
    // A row built without a parent stays unshown even with samples to draw; refreshing here lets
    // it appear once it gets one.
    if (event->type() == QEvent::ParentChange)
        refresh();
    return QWidget::event(event);
}
