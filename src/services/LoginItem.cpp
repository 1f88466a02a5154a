/*
 * Keeps the published login state in step with the desktop's autostart entry. refresh() reads the
 * entry, set() installs or removes it and then refreshes, and both hand their findings to
 * publish(), which stores them and signals what changed. Snapshot mode can replace the reading
 * with an approval state. Opening the settings folder goes through a replaceable function shared
 * by the whole process.
 */
#include "services/LoginItem.h"

#include "model/AppInfo.h"
#include "model/L.h"
#include "model/Snapshot.h"
#include "platform/AppBundle.h"
#include "platform/Autostart.h"
#include "platform/SystemLog.h"
#include "services/SystemInstance.h"

namespace {

bool snapshotAsksApproval()
{
    return Snapshot::isRequested() &&
           Snapshot::env().value(QStringLiteral("TAVREL_SNAPSHOT_LOGIN")) == QStringLiteral("approval");
}

// Returned by reference so that the test setter replaces the very object openSettings() calls.
std::function<bool()>& folderOpener()
{
    static std::function<bool()> opener;
    return opener;
}

} // namespace

LoginItem::LoginItem(QObject* parent) : QObject(parent) {}

LoginItem& LoginItem::shared()
{
    return SystemInstance<LoginItem>::get();
}

QStringList LoginItem::command()
{
    return {AppBundle::executablesPath() + QStringLiteral("/tavrel"), QStringLiteral("--hidden")};
}

void LoginItem::refresh()
{
    // An autostart entry needs no approval; only the snapshot mode shows that state.
    if (snapshotAsksApproval()) {
        publish(true, true, L(QStringLiteral("システム設定の「一般」→「ログイン項目と機能拡張」で許可が必要です")));
        return;
    }
    publish(Autostart::isEnabled(), false, QString());
}

void LoginItem::set(bool on)
{
    const std::optional<QString> error = on ? Autostart::install(AppInfo::name(), command()) : Autostart::remove();
    // Reading back comes first, whatever the outcome: it clears the previous message and fetches
    // the real state, which the failure text below is then added to.
    refresh();
    if (!error)
        return;
    const QString action = on ? QStringLiteral("登録") : QStringLiteral("解除");
    publish(m_enabled, m_needsApproval, L(QStringLiteral("%@できませんでした: %@"), L(action), *error));
    SystemLog::write(QStringLiteral("Tavrel: ログイン項目の") + action + QStringLiteral("に失敗しました: ") + *error);
}

bool LoginItem::openSettings()
{
    return folderOpener() ? folderOpener()() : Autostart::openFolder();
}

QString LoginItem::settingsFolder()
{
    return Autostart::folder();
}

void LoginItem::setOpenerForTesting(std::function<bool()> opener)
{
    folderOpener() = std::move(opener);
}

void LoginItem::publish(bool enabled, bool needsApproval, const QString& message)
{
    // Differences are taken before the fields are overwritten, and signals go out only after all
    // three are stored, so a handler that reads a neighbouring property sees the new values
    // together.
    const bool enabledMoved = m_enabled != enabled;
    const bool approvalMoved = m_needsApproval != needsApproval;
    const bool messageMoved = m_message != message;
    m_enabled = enabled;
    m_needsApproval = needsApproval;
    m_message = message;
    if (enabledMoved)
        Q_EMIT enabledChanged();
    if (approvalMoved)
        Q_EMIT needsApprovalChanged();
    if (messageMoved)
        Q_EMIT messageChanged();
}
