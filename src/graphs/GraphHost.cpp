#include "graphs/GraphHost.h"

#include "graphs/GraphView.h"
#include "services/SampleRecorder.h"
#include "services/SampleStore.h"

#include <QVBoxLayout>

GraphHost::GraphHost(SampleRecorder& recorder, const QUuid& id, const QString& title, QWidget* parent)
    : QWidget(parent), m_id(id), m_recorder(&recorder), m_view(new GraphView(title, {}))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(m_view);
    connect(m_recorder, &SampleRecorder::samplesChanged, this, &GraphHost::refresh);
    m_wasLive = isLive();
    m_view->setSamples(samples());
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
    m_wasLive = isLive();
    m_view->setSamples(samples());
    QWidget::showEvent(event);
}

void GraphHost::refresh()
{
    // The recorder gives up a run's id without publishing, and its file is complete by then: the
    // first redraw after the run has ended reads that file instead of showing no record.
    if (!isVisible())
        return; // brought up to date when it comes on screen
    const bool live = isLive();
    if (!live && (m_wasLive || !m_stored))
        m_stored = SampleStore::load(m_id);
    m_wasLive = live;
    m_view->setSamples(samples());
}
