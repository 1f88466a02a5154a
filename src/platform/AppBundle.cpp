/*
 * Derives the resource and program folders from one bundle path, found from the running executable
 * at first need and then kept. A non-empty test path takes precedence on each call; setting an
 * empty one brings the found path back.
 */
#include "platform/AppBundle.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace {

QString& overridePath()
{
    static QString p;
    return p;
}

QString executableDir()
{
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    // Resolving links first means a program started through a symbolic link still finds its real
    // folder.
    return QFileInfo(exe.canonicalFilePath()).absolutePath();
}

QString findBundle()
{
    const QString dir = executableDir();
    const QString suffix = QStringLiteral("/Contents/MacOS");
    // /opt/Tavrel.app/Contents/MacOS gives /opt/Tavrel.app, while an executable in /src/build/bin
    // gives /src.
    if (dir.endsWith(suffix))
        return dir.left(dir.size() - suffix.size());
    // Not inside an application folder: treat the executable's folder as the bundle's MacOS folder.
    return QDir::cleanPath(dir + QStringLiteral("/../.."));
}

} // namespace

namespace AppBundle {

QString path()
{
    if (!overridePath().isEmpty())
        return overridePath();
    static const QString found = findBundle();
    return found;
}

QString resourcesPath()
{
    return path() + QStringLiteral("/Contents/Resources");
}

QString executablesPath()
{
    return path() + QStringLiteral("/Contents/MacOS");
}

void setPathForTesting(const QString& bundlePath)
{
    overridePath() = bundlePath;
}

} // namespace AppBundle
