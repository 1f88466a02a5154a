#pragma once

#include "services/Sample.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class SampleRecorder;
class TextLabel;

// The content of a run's graph window: its title and the chip temperature line of the run, live
// from the recorder while that run is being recorded, else from the run's sample file.
class GraphHost : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentWidth = 600;
    static constexpr int padding = 20;
    static constexpr int chartHeight = 200;

    GraphHost(const QUuid& id, const QString& title, QWidget* parent = nullptr);

    QUuid id() const { return m_id; }
    TextLabel* title() const { return m_title; }
    TextLabel* emptyNote() const { return m_empty; }
    QWidget* chart() const { return m_chart; }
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
    TextLabel* m_title;
    TextLabel* m_empty;
    QWidget* m_chart;
};
