#include "model/SelfTestPrepare.h"

#include "model/ConfigFiles.h"
#include "model/TestHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString folderName = QStringLiteral("tavrel-selftest-config");

// Only our own folder is ever removed. A symbolic link under that name is removed as a link:
// following it would empty whatever folder it points to.
void removeOldFolder(const QString& dir)
{
    const QFileInfo info(QDir::cleanPath(dir));
    if (info.fileName() != folderName)
        return;
    if (info.isSymLink()) {
        QFile::remove(info.filePath());
        return;
    }
    QDir(info.filePath()).removeRecursively();
}

} // namespace

namespace SelfTest {

void prepareIfRequested()
{
    if (!isRequested())
        return;
    removeOldFolder(configDir());
    ConfigFiles::ensureFolder(configDir());
    writeSensors(QStringLiteral("ac"), 80, true);
}

void writeSensors(const QString& power, int battery, bool external)
{
    const QString text = QStringLiteral("POWER=") + power + QStringLiteral("\nBATTERY=") + QString::number(battery) +
                         QStringLiteral("\nEXTERNAL=") + (external ? QStringLiteral("1") : QStringLiteral("0")) +
                         QStringLiteral("\nLID=open\nCPU=50\nNET=0\n");
    ConfigFiles::writeAtomically(sensorsFile(), text.toUtf8());
}

} // namespace SelfTest
