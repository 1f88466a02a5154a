#include "engine/AppModel.h"

#include "engine/LidControl.h"
#include "engine/RunAlerts.h"
#include "engine/TouchIDControl.h"
#include "model/Edition.h"
#include "model/L.h"
#include "platform/SystemLog.h"
#include "services/SystemWatch.h"

#include <QPointer>

// The lid-closed switches and the fingerprint setting. Built so far: the setup screen's switch and
// the state reads; the rest does nothing yet.

bool AppModel::confirmsWithTouchID() const
{
    return m_touchIDSudo && m_services.touchID->availability().kind == TouchIDSudo::Availability::Kind::available;
}

void AppModel::refreshTouchIDAvailability()
{
    publish(m_touchIDAvailability, m_services.touchID->availability(), &AppModel::touchIDAvailabilityChanged);
}

void AppModel::setLidGuard(bool on)
{
    if (!Edition::hasLid || m_phase != Phase::setup || isBusy() || on == m_lidGuard)
        return;
    if (!on) {
        setLidGuardValue(false);
        if (m_lidArmed)
            disarmLid();
        return;
    }
    if (watch().lidBlockedByBattery())
        return;
    setLidGuardValue(true);
    const quint64 token = beginLidOperation(rightsText());
    m_services.lid->start(m_services.pid, [self = QPointer(this), token](AdminResult result) {
        if (self)
            self->lidArmFinished(token, result);
    });
}

// Puts back the setting applied from the setup screen; only a failure to verify it is logged.
void AppModel::disarmLid()
{
    m_lidArmed = false;
    m_services.lid->release(false, [](bool ok) {
        if (!ok)
            SystemLog::write(
                QStringLiteral("Tavrel: 始める前にオフにしたふたの設定が、元に戻ったか確かめられませんでした"));
    });
}

void AppModel::lidArmFinished(quint64 token, const AdminResult& result)
{
    if (!endLidOperation(token))
        return;
    switch (result.kind) {
    case AdminResult::Kind::ok:
        m_lidArmed = true;
        return;
    case AdminResult::Kind::cancelled:
        setLidGuardValue(false);
        return;
    case AdminResult::Kind::failed:
        setLidGuardValue(false);
        m_services.alerts->info(L(QStringLiteral("閉じたときの設定を変えられませんでした")), result.text);
        return;
    }
}

void AppModel::setLidWhileRunning(bool) {}

void AppModel::restoreLeftoverLid() {}

void AppModel::snapshotSetLidStarted(bool) {}

void AppModel::refreshTouchIDSudo() {}

void AppModel::setTouchIDSudo(bool) {}

void AppModel::applyTouchIDSudo(const QString&) {}

void AppModel::cancelTouchIDSudo() {}
