#pragma once

#include "services/Sample.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class GraphView;
class SampleRecorder;

// The content of a run's graph window: the run graph of the recorder's live samples while that
// run is being recorded, else of the run's sample file, read each time the window comes on screen
// and once the run being recorded has ended.
class GraphHost : public QWidget {
    Q_OBJECT

public:
    GraphHost(SampleRecorder& recorder, const QUuid& id, const QString& title, QWidget* parent = nullptr);

    QUuid id() const { return m_id; }
    GraphView* view() const { return m_view; }
    // What is drawn now.
    QList<Sample> samples() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    bool isLive() const;

    QUuid m_id;
    QPointer<SampleRecorder> m_recorder; // the window may outlive a recorder made for a test
    std::optional<QList<Sample>> m_stored;
    bool m_wasLive = false;
    GraphView* m_view;
};
