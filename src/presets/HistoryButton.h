#pragma once

#include "ui/IconButton.h"
#include "ui/Popover.h"

#include <QDateTime>
#include <QPointer>

#include <functional>

class AppModel;
class HistoryList;

// The header's history button: a click opens the recent runs of the model in a popover below it,
// a second click or a click elsewhere closes it.
class HistoryButton : public IconButton {
    Q_OBJECT

public:
    // clock: what the rows' "today" is measured from; the system's clock when empty.
    explicit HistoryButton(AppModel& model, QWidget* parent = nullptr, std::function<QDateTime()> clock = {});

    bool isShown() const { return m_popover && m_popover->isVisible(); }
    Popover* popover() const { return m_popover; }
    HistoryList* list() const;

private:
    void toggle();
    void closePopover();

    AppModel& m_model;
    std::function<QDateTime()> m_clock;
    QPointer<Popover> m_popover;
};
