#pragma once

#include "ui/IconButton.h"
#include "ui/Popover.h"

#include <QPointer>

class AppModel;

// The header's history button: a click shows the recent runs of the model in a popover below it.
class HistoryButton : public IconButton {
    Q_OBJECT

public:
    explicit HistoryButton(AppModel& model, QWidget* parent = nullptr);

    bool isShown() const { return m_popover != nullptr; }
    Popover* popover() const { return m_popover; }

private:
    void toggle();
    QWidget* makeList() const;

    AppModel& m_model;
    QPointer<Popover> m_popover;
};
