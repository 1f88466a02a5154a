#include "engine/AppModel.h"

// The lid-closed switches and the left-over restore forward to LidClosedMode; the fingerprint
// setting of sudo forwards to FingerprintSetting.

bool AppModel::confirmsWithTouchID() const
{
    return m_fingerprint.confirms();
}

void AppModel::refreshTouchIDAvailability()
{
    m_fingerprint.refreshAvailability();
}

void AppModel::setLidGuard(bool on)
{
    m_lidMode.setGuard(on);
}

// After the administrator's prompt the choice is resolved again.
void AppModel::startWithLid(const Resolved& resolved)
{
    m_lidMode.startRun([this, &resolved](bool lid) { begin(resolved, lid); },
                       [this, resolved](bool lid) { begin(resolvedAgain(resolved), lid); });
}

void AppModel::setLidWhileRunning(bool on)
{
    m_lidMode.setWhileRunning(on);
}

void AppModel::restoreLeftoverLid()
{
    m_lidMode.restoreLeftover();
}

// Only the snapshot mode fakes a running state this way.
void AppModel::snapshotSetLidStarted(bool on)
{
    m_lidMode.snapshotSetStarted(on);
}

void AppModel::refreshTouchIDSudo()
{
    m_fingerprint.refresh();
}

void AppModel::setTouchIDSudo(bool on)
{
    if (isBusy())
        return;
    m_fingerprint.request(on);
}

void AppModel::cancelTouchIDSudo()
{
    m_fingerprint.cancel();
}

void AppModel::applyTouchIDSudo(const QString& password)
{
    m_fingerprint.apply(password);
}
