/*
 * Forwards the calls of the lid-closed mode to LidGuard: start and restoreLeftover, which end in
 * an AdminResult, pass on the fingerprint switch given at construction, while release and
 * disabledNow do without it.
 */
#include "engine/LidControl.h"

#include "services/LidGuard.h"
#include "services/SystemInstance.h"

LidControl& LidControl::system()
{
    return SystemInstance<LidControl>::get();
}

void GuardLidControl::start(qint32 pid, std::function<void(AdminResult)> completion)
{
    LidGuard::start(m_touchID, pid, std::move(completion));
}

void GuardLidControl::release(bool sleepIfClosed, std::function<void(bool)> completion)
{
    LidGuard::release(sleepIfClosed, std::move(completion));
}

void GuardLidControl::restoreLeftover(std::function<void(AdminResult)> completion)
{
    LidGuard::restoreLeftover(m_touchID, std::move(completion));
}

std::optional<bool> GuardLidControl::disabledNow()
{
    return LidGuard::disabledNow();
}
