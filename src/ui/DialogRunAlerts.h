#pragma once

#include "engine/RunAlerts.h"

// The run controller's questions as the modal alerts of Alerts.
class DialogRunAlerts : public RunAlerts {
public:
    void info(const QString& title, const QString& text) override;
    bool confirmStopOther(const LockInfo& info) override;
    bool askContinueWithoutLid(const QString& detail, const std::optional<QString>& reason) override;

    static DialogRunAlerts& shared();
};
