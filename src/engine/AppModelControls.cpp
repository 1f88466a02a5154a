#include "engine/AppModel.h"

// Pause, extend, shorten, finish, the end action and quitting. Not built yet.

void AppModel::togglePause() {}

void AppModel::extend(double) {}

void AppModel::shorten() {}

void AppModel::finish(FinishReason, bool) {}

void AppModel::cancelThenAction(bool) {}

// Until quitting waits for a run's resources, it never holds the quit back.
void AppModel::shutdown(std::function<void()> done)
{
    done();
}

bool AppModel::needsShutdownWork() const
{
    return false;
}
