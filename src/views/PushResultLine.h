#pragma once

#include "services/PushSender.h"

#include <QWidget>

class BusyIndicator;
class MIcon;
class TextLabel;

// The state of the last phone notice: not sent yet, sending, sent at a time, or why it failed.
class PushResultLine : public QWidget {
    Q_OBJECT

public:
    explicit PushResultLine(const PushResult& result, QWidget* parent = nullptr);

    void setResult(const PushResult& result);
    PushResult result() const { return m_result; }
    TextLabel* text() const { return m_text; }
    MIcon* icon() const { return m_icon; }
    BusyIndicator* busy() const { return m_busy; }

private:
    PushResult m_result;
    BusyIndicator* m_busy;
    MIcon* m_icon;
    TextLabel* m_text;
};
