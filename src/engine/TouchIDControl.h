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

    static TouchIDControl& system();
};
