#pragma once

#include "ui/IconButton.h"
#include "ui/Popover.h"

#include <QDateTime>
#include <QPointer>

#include <functional>

class AppModel;
class HistoryList;
class SampleRecorder;

// The header's history button: a click opens the recent runs of the model in a popover below it,
// a second click or a click elsewhere closes it.
class HistoryButton : public IconButton {
    Q_OBJECT

public:
    // samples: the live run's recorder; clock: what the rows' "today" is measured from, the system's
    // clock when empty.
    HistoryButton(AppModel& model, SampleRecorder& samples, QWidget* parent = nullptr,
                  std::function<QDateTime()> clock = {});

    bool isShown() const { return m_popover && m_popover->isVisible(); }
    Popover* popover() const { return m_popover; }
    HistoryList* list() const;

private:
    void toggle();
    void closePopover();

    AppModel& m_model;
    SampleRecorder& m_samples;
    std::function<QDateTime()> m_clock;
    QPointer<Popover> m_popover;
};
