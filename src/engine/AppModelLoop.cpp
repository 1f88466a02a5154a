#include "engine/AppModel.h"

// The one-second run loop, the conditions and the notices. Not built yet: the run is only held.

void AppModel::tickOnce() {}

void AppModel::evaluateConditions() {}

void AppModel::checkIdle() {}

void AppModel::setWaiting(const std::optional<QString>&) {}
