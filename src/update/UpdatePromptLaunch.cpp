// The update code's part in every launch: the name of the application folder, the launched
// version and the note that an update is complete.
#include "update/AppBundleName.h"
#include "update/AppInfoForUpdate.h"
#include "update/UpdateInstaller.h"
#include "update/UpdatePrompt.h"

#include "model/AppInfo.h"
#include "model/Snapshot.h"
#include "platform/AppBundle.h"
#include "platform/SystemLog.h"
#include "ui/Alerts.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

constexpr int completedDelayMs = 800;

void showCompletedSoon(const QString& version)
{
    QTimer::singleShot(completedDelayMs, qApp, [version] { UpdatePrompt::showCompleted(version); });
}

} // namespace

bool UpdatePrompt::beginLaunch()
{
    if (AppBundleName::fixIfNeeded())
        return true;
    noteLaunchedVersion();
    return false;
}

void UpdatePrompt::noteLaunchedVersion()
{
    const QString version = AppInfoForUpdate::version();
    if (!qEnvironmentVariable("UPDATE_PROMPT_TEST_COMPLETED_FROM").isEmpty())
        return showCompletedSoon(version);
    // A copy that cannot replace itself (a disk image, a shared folder) was not updated by us. A
    // screen's snapshot leaves the user's files alone; the next real launch tells of the update.
    if (isSnapshotting() || Snapshot::isRequested() || !UpdateInstaller::canReplaceRunningApp())
        return;
    const std::unique_ptr<QSettings> defaults = UserDefaults::open();
    const QString key = QLatin1String(UserDefaults::Key::lastLaunchedVersion);
    const QVariant last = defaults->value(key);
    defaults->setValue(key, version);
    if (last.typeId() != QMetaType::QString || !isNewer(version, last.toString()))
        return;
    SystemLog::write(QStringLiteral("UpdatePrompt: ") + last.toString() + QStringLiteral(" から ") + version +
                     QStringLiteral(" へのアップデートが完了しました"));
    showCompletedSoon(version);
}

void UpdatePrompt::showCompleted(const QString& version)
{
    const QString name = AppInfo::nameInBundle(AppBundle::path());
    Alerts::info(L(QStringLiteral("アップデートが完了しました")),
                 format(L(QStringLiteral("%@はバージョン %@ になりました。")), {name, version}));
}

void UpdatePrompt::clearRecords()
{
    const std::unique_ptr<QSettings> defaults = UserDefaults::open();
    for (const char* key : {UserDefaults::Key::skippedVersion, UserDefaults::Key::autoInstall,
                            UserDefaults::Key::snoozedVersion, UserDefaults::Key::snoozedUntil})
        defaults->remove(QLatin1String(key));
}

bool UpdatePrompt::isSnapshotting()
{
    return !qEnvironmentVariable("UPDATE_PROMPT_SNAPSHOT").isEmpty();
}
