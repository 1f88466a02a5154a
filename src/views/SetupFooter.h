#pragma once

#include "ui/ShownWatch.h"

#include <QDateTime>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>

class ActionButton;
class AppModel;
class BusyIndicator;
class TextLabel;

// The setup screen's footer: the quick starts above a bar that says what the start button would
// start, worked out afresh every second while it is shown and on every change of the model, and the start button
// itself (the window's Return key).
class SetupFooter : public QWidget {
    Q_OBJECT

public:
    explicit SetupFooter(AppModel& model, QWidget* parent = nullptr);

    // The footer's clock; null restores the system clock.
    static void setClockForTesting(std::function<QDateTime()> clock);

    QList<ActionButton*> quickStarts() const { return m_quickStarts; }
    TextLabel* quickStartLabel() const { return m_quickLabel; }
    TextLabel* title() const { return m_title; }
    TextLabel* detail() const { return m_detail; }
    BusyIndicator* busyIndicator() const { return m_busy; }
    ActionButton* startButton() const { return m_start; }

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeQuickStartRow();
    QWidget* makeStartBar();
    void followClock(bool on);

    AppModel& m_model;
    TextLabel* m_quickLabel = nullptr;
    QList<ActionButton*> m_quickStarts;
    TextLabel* m_title = nullptr;
    TextLabel* m_detail = nullptr;
    BusyIndicator* m_busy = nullptr;
    ActionButton* m_start = nullptr;
    QTimer m_timer;
    ShownWatch m_shown; // after the timer it starts and stops
};
