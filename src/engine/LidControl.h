#pragma once

#include "services/AdminResult.h"

#include <QtGlobal>

#include <functional>
#include <optional>

class TouchIDSudo;

// The lid-closed mode as the run controller uses it. Completions come on the main thread; the
// system's implementation forwards to LidGuard.
class LidControl {
public:
    virtual ~LidControl() = default;

    // Switches the sleep setting off for the process `pid` and starts the watchdog.
    virtual void start(qint32 pid, std::function<void(AdminResult)> completion) = 0;
    // `completion` gets true when the setting was seen switched back.
    virtual void release(bool sleepIfClosed, std::function<void(bool)> completion) = 0;
    virtual void restoreLeftover(std::function<void(AdminResult)> completion) = 0;
    // True when system sleep is disabled now; absent when nothing can tell.
    virtual std::optional<bool> disabledNow() = 0;

    // The system's, made by the shell (SystemObjects); for the shell and the modes above it.
    static LidControl& system();
};

// The system's implementation: LidGuard, asking root through the fingerprint switch it is given (not
// owned).
class GuardLidControl : public LidControl {
public:
    explicit GuardLidControl(const TouchIDSudo& touchID) : m_touchID(touchID) {}

    void start(qint32 pid, std::function<void(AdminResult)> completion) override;
    void release(bool sleepIfClosed, std::function<void(bool)> completion) override;
    void restoreLeftover(std::function<void(AdminResult)> completion) override;
    std::optional<bool> disabledNow() override;

private:
    const TouchIDSudo& m_touchID;
};
