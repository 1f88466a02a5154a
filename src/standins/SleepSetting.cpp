/*
 * Switches system sleep off by linking systemd's sleep targets to /dev/null and writing a logind
 * drop-in that ignores the lid. The drop-in has two jobs: its presence is the setting that read
 * reports, and a comment line in it lists the links made here. Switching sleep on again follows
 * that list, so links made by others stay. Both directions change the files first and then call
 * the reload callback, and a failed disable rolls its changes back.
 */
#include "standins/SleepSetting.h"

#include "standins/StandinTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString maskedPrefix = QStringLiteral("# masked:");
const QString devNull = QStringLiteral("/dev/null");

QString unitPath(const SleepSetting::Roots& roots, const QString& target)
{
    return roots.unitDir + QLatin1Char('/') + target;
}

bool occupied(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so the link itself is tested too.
    return info.exists() || info.isSymLink();
}

// Confirms that the path is still a link to /dev/null, so that a unit put there since is not
// deleted.
bool isMask(const QString& path)
{
    const QFileInfo info(path);
    return info.isSymLink() && info.symLinkTarget() == devNull;
}

// The masks an earlier call created, as the drop-in lists them; only known sleep targets count.
QStringList listedMasks(const SleepSetting::Roots& roots)
{
    QFile file(roots.dropIn());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (!line.startsWith(maskedPrefix))
            continue;
        QStringList names = line.mid(maskedPrefix.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The names end up in paths to be deleted, so anything but a known target is dropped; an
        // edited line such as "../x" cannot lead outside the unit folder.
        names.removeIf([](const QString& name) { return !SleepSetting::sleepTargets().contains(name); });
        return names;
    }
    return {};
}

// The list is written as a comment, which logind skips and listedMasks reads back. Two masks give
// "# masked: sleep.target suspend.target"; the prefix must stay the same for both sides.
QByteArray dropInText(const QStringList& masks)
{
    return QByteArrayLiteral("# Tavrel keeps the computer awake with its lid closed while this file exists.\n") +
           maskedPrefix.toUtf8() + ' ' + masks.join(QLatin1Char(' ')).toUtf8() +
           QByteArrayLiteral("\n[Login]\n"
                             "HandleLidSwitch=ignore\n"
                             "HandleLidSwitchExternalPower=ignore\n"
                             "HandleLidSwitchDocked=ignore\n");
}

// The user's side reads the setting too, whatever umask the administrator route had.
bool ensureReadableFolder(const QString& dir)
{
    // A folder that already exists keeps its permissions; only one created here is set to
    // rwxr-xr-x.
    if (QFileInfo(dir).isDir())
        return true;
    if (!QDir().mkpath(dir))
        return false;
    return QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

bool writeDropIn(const SleepSetting::Roots& roots, const QStringList& masks)
{
    if (!ensureReadableFolder(roots.logindConfDir))
        return false;
    // QSaveFile writes to a temporary file and renames it on commit, so a reader or logind sees
    // the old or the new content, not half of it.
    QSaveFile file(roots.dropIn());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(dropInText(masks));
    if (!file.commit())
        return false;
    // A failure here counts as a failed write although the file is already in place; the undo in
    // disableSleep then removes it or writes the earlier list again.
    return QFile::setPermissions(roots.dropIn(),
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

StepResult disableSleep(const SleepSetting::Roots& roots, const SleepSetting::Reload& reload)
{
    if (!QFileInfo(roots.unitDir).isDir())
        return StepResult::failed(StandinTexts::noSystemd());
    // The earlier state is recorded before the first change, since undo depends on it.
    const bool hadDropIn = QFileInfo(roots.dropIn()).isFile();
    const QStringList before = listedMasks(roots);
    QStringList created;
    // Takes back only the links this call created, then restores the earlier list or removes the
    // drop-in if there was none. Masks from an earlier successful call therefore survive a failed
    // repeat.
    auto undo = [&] {
        for (const QString& target : created)
            QFile::remove(unitPath(roots, target));
        if (hadDropIn)
            writeDropIn(roots, before);
        else
            QFile::remove(roots.dropIn());
    };

    for (const QString& target : SleepSetting::sleepTargets()) {
        const QString path = unitPath(roots, target);
        if (occupied(path))
            continue; // ours from an earlier call (listed already), or someone else's: left alone
        if (!QFile::link(devNull, path)) {
            undo();
            return StepResult::failed(StandinTexts::writeFailed(path));
        }
        created << target;
    }
    // The old list must be carried over: on a repeated call the targets are occupied, created is
    // empty, and writing that alone would lose track of the masks. Duplicates arise when a listed
    // link had vanished and was made again.
    QStringList ours = before + created;
    ours.removeDuplicates();
    if (!writeDropIn(roots, ours)) {
        undo();
        return StepResult::failed(StandinTexts::writeFailed(roots.dropIn()));
    }
    const StepResult reloaded = reload();
    // The files are put back so that read does not report sleep as disabled after an error.
    if (!reloaded.ok())
        undo();
    return reloaded;
}

StepResult enableSleep(const SleepSetting::Roots& roots, const SleepSetting::Reload& reload)
{
    // Makes a repeated enable succeed without touching systemd or logind.
    if (!occupied(roots.dropIn()))
        return StepResult::done(); // nothing of ours is in place
    // The links go before the drop-in, because the drop-in holds the only list of them.
    for (const QString& target : listedMasks(roots)) {
        if (isMask(unitPath(roots, target)))
            QFile::remove(unitPath(roots, target));
    }
    if (!QFile::remove(roots.dropIn()))
        return StepResult::failed(StandinTexts::writeFailed(roots.dropIn()));
    return reload();
}

} // namespace

namespace SleepSetting {

// Both folders lie under /run, which is emptied at boot, so the setting does not outlast a
// restart.
Roots Roots::system()
{
    return {QStringLiteral("/run/systemd/logind.conf.d"), QStringLiteral("/run/systemd/system")};
}

// Drop-ins are applied in order of file name and later ones win, hence the high number in front.
QString Roots::dropIn() const
{
    return logindConfDir + QStringLiteral("/99-jp.hedmarsk.tavrel-disablesleep.conf");
}

QStringList sleepTargets()
{
    return {QStringLiteral("sleep.target"), QStringLiteral("suspend.target"), QStringLiteral("hibernate.target"),
            QStringLiteral("hybrid-sleep.target"), QStringLiteral("suspend-then-hibernate.target")};
}

// True needs the drop-in itself. If it is not seen, false is returned only when that can be relied
// on; otherwise the answer is nullopt.
std::optional<bool> read(const Roots& roots)
{
    if (QFileInfo(roots.dropIn()).isFile())
        return true;
    const QFileInfo folder(roots.logindConfDir);
    // Without search permission on the folder, isFile above is false even for a drop-in that
    // exists.
    if (folder.isDir() && !folder.isExecutable())
        return std::nullopt; // cannot look inside
    // The drop-in folder may be missing while nothing is set, so its parent is enough for a "no";
    // for the system roots that is /run/systemd.
    if (QFileInfo(folder.absolutePath()).isDir())
        return false;
    return std::nullopt;
}

StepResult apply(bool disable, const Roots& roots, const Reload& reload)
{
    return disable ? disableSleep(roots, reload) : enableSleep(roots, reload);
}

QString settingsText(bool disabled)
{
    return QStringLiteral("System-wide power settings:\n SleepDisabled\t\t") +
           (disabled ? QStringLiteral("1") : QStringLiteral("0")) + QLatin1Char('\n');
}

} // namespace SleepSetting
