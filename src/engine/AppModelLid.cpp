#include "engine/AppModel.h"

#include "engine/LidControl.h"
#include "engine/RunAlerts.h"
#include "model/Edition.h"
#include "model/L.h"
#include "platform/SystemLog.h"
#include "services/CommandRunner.h"
#include "services/SystemWatch.h"

#include <QPointer>

// The lid-closed switches of the setup and running screens, the restore of a setting left behind by
// an earlier launch; the fingerprint setting of sudo forwards to FingerprintSetting.

namespace {

QString restoringText()
{
    return L(QStringLiteral("閉じたときの設定を元に戻しています…"));
}

} // namespace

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
    if (!endLidOperation(token)) {
        putBackOvertakenStart(result);
        return;
    }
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

// A start whose operation was overtaken has still switched the setting off. Nobody will hold it, so
// it goes back, unless this instance holds the setting now or another step is under way.
void AppModel::putBackOvertakenStart(const AdminResult& result)
{
    if (!result.isOk() || lidGuardStarted() || isBusy())
        return;
    m_services.lid->release(false, [](bool) {});
}

void AppModel::setLidWhileRunning(bool on)
{
    if (!Edition::hasLid || m_phase != Phase::running || isBusy())
        return;
    if (lidOnNow()) {
        if (!on)
            releaseWhileRunning();
        return;
    }
    if (on)
        startWhileRunning();
}

void AppModel::releaseWhileRunning()
{
    const quint64 token = beginLidOperation(restoringText());
    callOnTick();
    m_services.lid->release(false, [self = QPointer(this), token](bool ok) {
        if (self)
            self->lidReleasedWhileRunning(token, ok);
    });
}

// The flags go even when the release cannot be verified: the user asked for the mode to end.
void AppModel::lidReleasedWhileRunning(quint64 token, bool ok)
{
    if (!endLidOperation(token))
        return;
    m_lidStarted = false;
    publish(m_lidActiveThisRun, false, &AppModel::lidActiveThisRunChanged);
    publish(m_lidReleasedReason, std::optional<QString>(), &AppModel::lidReleasedReasonChanged);
    if (!ok)
        m_services.alerts->info(L(QStringLiteral("閉じたときの設定が元に戻ったか確認できませんでした")),
                                L(QStringLiteral("pmset -g で SleepDisabled が 0 になっているかを確認してください。")));
    callOnTick();
}

void AppModel::startWhileRunning()
{
    if (watch().lidBlockedByBattery())
        return;
    const quint64 token = beginLidOperation(rightsText());
    callOnTick();
    m_services.lid->start(m_services.pid, [self = QPointer(this), token](AdminResult result) {
        if (self)
            self->lidStartedWhileRunning(token, result);
    });
}

void AppModel::lidStartedWhileRunning(quint64 token, const AdminResult& result)
{
    if (!endLidOperation(token)) {
        putBackOvertakenStart(result);
        return;
    }
    switch (result.kind) {
    case AdminResult::Kind::ok:
        if (m_phase != Phase::running) {
            m_services.lid->release(false, [](bool) {}); // the run ended while the prompt was open
            return;
        }
        m_lidStarted = true;
        publish(m_lidActiveThisRun, true, &AppModel::lidActiveThisRunChanged);
        publish(m_lidReleasedReason, std::optional<QString>(), &AppModel::lidReleasedReasonChanged);
        callOnTick();
        return;
    case AdminResult::Kind::cancelled:
        callOnTick();
        return;
    case AdminResult::Kind::failed:
        m_services.alerts->info(L(QStringLiteral("閉じたときの設定を変えられませんでした")), result.text);
        callOnTick();
        return;
    }
}

// Never while this instance holds the setting: putting it back would end its own mode unnoticed.
void AppModel::restoreLeftoverLid()
{
    if (!Edition::hasLid || isBusy() || lidGuardStarted())
        return;
    const quint64 token = beginLidOperation(restoringText());
    m_services.lid->restoreLeftover([self = QPointer(this), token](AdminResult result) {
        if (self)
            self->leftoverLidRestored(token, result);
    });
}

void AppModel::leftoverLidRestored(quint64 token, const AdminResult& result)
{
    if (!endLidOperation(token))
        return;
    switch (result.kind) {
    case AdminResult::Kind::ok:
        m_services.alerts->info(L(QStringLiteral("元に戻しました")),
                                L(QStringLiteral("MacBook を閉じるとスリープする状態に戻りました。")));
        return;
    case AdminResult::Kind::cancelled:
        return;
    case AdminResult::Kind::failed:
        m_services.alerts->info(
            L(QStringLiteral("戻せませんでした")),
            L(QStringLiteral("あとでターミナルで sudo pmset -a disablesleep 0 を実行してください。\n\n%@"),
              result.text));
        return;
    }
}

// Only the snapshot mode fakes a running state this way.
void AppModel::snapshotSetLidStarted(bool on)
{
    m_lidStarted = on;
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
