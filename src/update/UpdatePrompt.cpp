#include "update/UpdatePrompt.h"

#include "engine/Alerts.h"
#include "model/AppInfo.h"
#include "model/L.h"
#include "platform/UserDefaults.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateVersion.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

constexpr int doneAlertDelayMs = 800;

void tellUpdateDone(const QString& version)
{
    const QString detail = fillPlaceholders(UpdatePrompt::localize(QStringLiteral("バージョン %@")), {version});
    Alerts::info(UpdatePrompt::localize(QStringLiteral("アップデートが完了しました")), detail);
}

} // namespace

std::function<QString(const QString&)> UpdatePrompt::localize = [](const QString& text) { return text; };

bool UpdatePrompt::beginLaunch()
{
    // Only a copy that can replace itself was updated by us; another copy's version says nothing.
    if (!UpdateInstaller::canReplaceRunningApp())
        return false;
    const QString version = AppInfo::version();
    if (recordLaunch(version))
        QTimer::singleShot(doneAlertDelayMs, qApp, [version] { tellUpdateDone(version); });
    return false;
}

bool UpdatePrompt::recordLaunch(const QString& version)
{
    const std::unique_ptr<QSettings> defaults = UserDefaults::open();
    const QString key = QString::fromLatin1(UserDefaults::Key::lastLaunchedVersion);
    const QVariant last = defaults->value(key);
    defaults->setValue(key, version);
    return last.typeId() == QMetaType::QString && UpdateVersion::isNewer(version, last.toString());
}

void UpdatePrompt::checkNow(const QString& appName, const QString& currentVersion, const Source& source)
{
    Q_UNUSED(appName);
    Q_UNUSED(currentVersion);
    Q_UNUSED(source);
}
