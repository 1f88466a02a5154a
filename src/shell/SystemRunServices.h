#pragma once

#include "engine/AppModel.h"

#include <memory>

class LockFile;
class QtTimerFactory;
class SystemRunNotices;

// The run controller's seams as this machine fills them. It makes the one instance of the engine's
// system timers and notices and of the lock file, and keeps it for as long as the controller that
// uses it; the lower layers' shared objects are read here, as only the shell reads them. Main
// thread.
class SystemRunServices {
public:
    SystemRunServices(); // out of line, with the owned types complete
    ~SystemRunServices();

    // `given` with each seam it leaves empty filled with the system's own; what the caller gave
    // stays. Only what it fills is made.
    AppModel::Services complete(AppModel::Services given);

private:
    void completeParts(AppModel::Services& s);
    void completeReadings(AppModel::Services& s);

    std::unique_ptr<QtTimerFactory> m_timers;
    std::unique_ptr<SystemRunNotices> m_notices;
    std::unique_ptr<LockFile> m_lock;
};
