#pragma once

#include <QString>

#include <optional>

struct LockInfo;

// The modal questions the run controller asks. The application hands in the dialogs of the UI
// layer (DialogRunAlerts); tests answer them.
class RunAlerts {
public:
    virtual ~RunAlerts() = default;

    virtual void info(const QString& title, const QString& text) = 0;
    virtual bool confirmStopOther(const LockInfo& info) = 0;
    virtual bool askContinueWithoutLid(const QString& detail, const std::optional<QString>& reason) = 0;
};
