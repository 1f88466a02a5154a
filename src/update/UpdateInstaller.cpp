#include "update/UpdateInstaller.h"

#include "platform/AppBundle.h"
#include "platform/SystemLog.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

namespace {

// Places from which a replaced folder would be synced back, or that vanish.
const QStringList& unsafePlaces()
{
    static const QStringList places{QStringLiteral("/Dropbox/"), QStringLiteral("/Library/CloudStorage/"),
                                    QStringLiteral("/Library/Mobile Documents/"), QStringLiteral("/AppTranslocation/"),
                                    QStringLiteral("/Volumes/")};
    return places;
}

bool anywhereAllowed()
{
    return qEnvironmentVariable("UPDATE_PROMPT_TEST_ALLOW_ANYWHERE") == QStringLiteral("1");
}

// The process's own rights, as the replacement will use them.
bool writable(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

UpdateInstaller::Preparer& preparer()
{
    static UpdateInstaller::Preparer p;
    return p;
}

} // namespace

namespace UpdateInstaller {

bool canReplace(const QString& bundlePath)
{
    const QString path = QFileInfo(bundlePath).canonicalFilePath();
    if (path.isEmpty() || !path.endsWith(QStringLiteral(".app")))
        return false;
    if (!anywhereAllowed()) {
        for (const QString& place : unsafePlaces()) {
            if (path.contains(place))
                return false;
        }
    }
    return writable(QFileInfo(path).absolutePath()) && writable(path);
}

bool canReplaceRunningApp()
{
    return canReplace(AppBundle::path());
}

void prepareForQuit(const UpdatePrompt::Feed& feed, const QString& currentVersion)
{
    if (preparer()) {
        preparer()(feed, currentVersion);
        return;
    }
    SystemLog::write(QStringLiteral("UpdatePrompt: ") + feed.version +
                     QStringLiteral(" の自動インストールはまだできません"));
}

void setPreparerForTesting(Preparer p)
{
    preparer() = std::move(p);
}

} // namespace UpdateInstaller
