#include "graphs/GraphHost.h"

#include "graphs/ChipLine.h"
#include "model/L.h"
#include "services/SampleRecorder.h"
#include "services/SampleStore.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// The chip line across the full width of the window's content.
class ChipChartView : public QWidget {
public:
    explicit ChipChartView(std::function<QList<Sample>()> samples) : m_samples(std::move(samples))
    {
        setFixedSize(GraphHost::contentWidth - 2 * GraphHost::padding, GraphHost::chartHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QList<Sample> samples = m_samples();
        QPainter painter(this);
        ChipLine::paint(painter, QRectF(rect()), samples, ChipLine::sparkDomain(samples), 4);
    }

private:
    std::function<QList<Sample>()> m_samples;
};

} // namespace

GraphHost::GraphHost(const QUuid& id, const QString& title, QWidget* parent)
    : QWidget(parent), m_id(id), m_recorder(&SampleRecorder::shared()),
      m_title(new TextLabel(title, UIType::body(), Theme::ink())),
      m_empty(
          new TextLabel(L(QStringLiteral("この回の記録はありません。「様子を読む間隔」がオフのあいだは記録しません。")),
                        UIType::note(), Theme::sub())),
      m_chart(new ChipChartView([this] { return samples(); }))
{
    m_empty->setWrapping(true);
    m_empty->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_empty->setFixedSize(contentWidth - 2 * padding, 120);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(10);
    column->addWidget(m_title);
    column->addWidget(m_empty);
    column->addWidget(m_chart);
    setFixedWidth(contentWidth);
    connect(m_recorder, &SampleRecorder::samplesChanged, this, &GraphHost::refresh);
    refresh();
}

bool GraphHost::isLive() const
{
    return m_recorder && m_recorder->runID() == m_id;
}

QList<Sample> GraphHost::samples() const
{
    if (isLive())
        return m_recorder->samples();
    return m_stored.value_or(QList<Sample>());
}

void GraphHost::showEvent(QShowEvent* event)
{
    if (!isLive())
        m_stored = SampleStore::load(m_id);
    refresh();
    QWidget::showEvent(event);
}

void GraphHost::refresh()
{
    const bool empty = samples().size() <= 1;
    m_empty->setVisible(empty);
    m_chart->setVisible(!empty);
    m_chart->update();
}
