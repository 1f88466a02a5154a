#include "update/UpdateLaunch.h"

#include "model/Snapshot.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "update/AppInfoForUpdate.h"
#include "update/UpdateVersion.h"

namespace UpdateLaunch {

bool isSnapshotting()
{
    return !qEnvironmentVariable("UPDATE_PROMPT_SNAPSHOT").isEmpty();
}

std::optional<QString> noteLaunchedVersion(bool canReplaceItself)
{
    const QString version = AppInfoForUpdate::version();
    if (!qEnvironmentVariable("UPDATE_PROMPT_TEST_COMPLETED_FROM").isEmpty())
        return version;
    // A copy that cannot replace itself (a disk image, a shared folder) was not updated by us. A
    // screen's snapshot leaves the user's files alone; the next real launch tells of the update.
    if (isSnapshotting() || Snapshot::isRequested() || !canReplaceItself)
        return std::nullopt;
    const std::unique_ptr<QSettings> defaults = UserDefaults::open();
    const QString key = QLatin1String(UserDefaults::Key::lastLaunchedVersion);
    const QVariant last = defaults->value(key);
    defaults->setValue(key, version);
    if (last.typeId() != QMetaType::QString || !UpdateVersion::isNewer(version, last.toString()))
        return std::nullopt;
    SystemLog::write(QStringLiteral("UpdatePrompt: ") + last.toString() + QStringLiteral(" から ") + version +
                     QStringLiteral(" へのアップデートが完了しました"));
    return version;
}

} // namespace UpdateLaunch
