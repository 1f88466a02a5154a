#pragma once

#include "services/AdminResult.h"
#include "services/TouchIDSudo.h"

#include <QString>

// The fingerprint setting of sudo as the run controller uses it; the system's implementation
// forwards to TouchIDSudo.
class TouchIDControl {
public:
    virtual ~TouchIDControl() = default;

    virtual bool isEnabled() = 0;
    virtual TouchIDSudo::Availability availability() = 0;
    // Blocks while sudo runs; called off the main thread.
    virtual AdminResult apply(bool enable, const QString& password) = 0;
    // The PAM file the setting lives in, named in the messages.
    virtual QString file() = 0;

    // The system's, made by the shell (SystemObjects); for the shell and the modes above it.
    static TouchIDControl& system();
};

// The system's implementation on the fingerprint switch it is given (not owned).
class SudoTouchIDControl : public TouchIDControl {
public:
    explicit SudoTouchIDControl(const TouchIDSudo& sudo) : m_sudo(sudo) {}

    bool isEnabled() override { return m_sudo.isEnabled(); }
    TouchIDSudo::Availability availability() override { return m_sudo.availability(); }
    AdminResult apply(bool enable, const QString& password) override { return m_sudo.apply(enable, password); }
    QString file() override { return m_sudo.target().file; }

private:
    const TouchIDSudo& m_sudo;
};
