/*
 * Reads, sets aside, writes and cleans up configuration files, with RegularFile and WholeFile
 * doing the low-level work. The readers build on readFile, whose three states let callers tell a
 * missing file from a damaged one; the variants returning an optional fold both into nullopt.
 * Every function that changes the disk first asks snapshotLeavesAlone, so a snapshot run can read
 * the user's folder but not alter it. A write needs its folder to exist, so ensureFolder or
 * ensureConfigDir comes before writeAtomically.
 */
#include "model/ConfigFiles.h"

#include "model/Paths.h"
#include "model/Snapshot.h"
#include "platform/RegularFile.h"
#include "platform/SystemLog.h"
#include "platform/WholeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A snapshot fakes presets, history, settings and samples: the user's folder stays as it is.
bool snapshotLeavesAlone(const QString& path)
{
    if (!Snapshot::isRequested())
        return false;
    // Both made absolute: a folder given as a relative path would otherwise never match.
    const QString dir = QDir(Paths::configDir()).absolutePath();
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The added slash keeps siblings out: with the folder /a/conf, /a/conf/x matches but
    // /a/conf-old/x does not.
    return file == dir || file.startsWith(dir + QLatin1Char('/'));
}

// A write in progress renames its temporary file within milliseconds; this is far beyond that.
constexpr qint64 staleAfterSeconds = 600;

// A static inside the function is built on first use, so the hook does not depend on the
// initialization order of other files.
std::function<bool()>& beforeRenameHook()
{
    static std::function<bool()> hook;
    return hook;
}

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

namespace ConfigFiles {

ReadResult readFile(const QString& path, qint64 limit)
{
    RegularFile::Content content = RegularFile::read(path, limit, /*folderIsAbsent=*/true);
    switch (content.state) {
    case RegularFile::State::absent:
        return {};
    case RegularFile::State::unreadable:
        return {ReadState::unreadable, {}, content.why};
    case RegularFile::State::ok:
        break;
    }
    return {ReadState::ok, std::move(content.data), {}};
}

std::optional<QByteArray> read(const QString& path, qint64 limit)
{
    ReadResult result = readFile(path, limit);
    if (result.state != ReadState::ok)
        return std::nullopt;
    return std::move(result.data);
}

bool isUtf8(const QByteArray& data)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(data); // decoding happens only on conversion
    return !decoder.hasError();
}

std::optional<QString> readUtf8(const QString& path, qint64 limit)
{
    const auto bytes = read(path, limit);
    if (!bytes || !isUtf8(*bytes))
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

ReadResult readSmall(const QString& path)
{
    ReadResult result = readFile(path, smallLimit);
    if (result.state != ReadState::unreadable)
        return result;
    // The size is asked again because the unreadable state alone does not tell an oversized file
    // from one that failed to open. Only the oversized one is renamed; the other stays where it
    // is, since its trouble may pass.
    if (QFileInfo(path).size() > smallLimit)
        keepAside(path); // with its own line
    else
        SystemLog::write(QStringLiteral("Tavrel: ") + QFileInfo(path).fileName() +
                         QStringLiteral(" を読めませんでした: ") + result.why);
    return result;
}

std::optional<QString> readSmallUtf8(const QString& path)
{
    const ReadResult result = readSmall(path);
    // Invalid UTF-8 gives nullopt here without a log line or a rename: readSmall judges only
    // whether the bytes could be read.
    if (result.state != ReadState::ok || !isUtf8(result.data))
        return std::nullopt;
    return QString::fromUtf8(result.data);
}

bool keepAside(const QString& path, const QString& note)
{
    if (snapshotLeavesAlone(path))
        return false;
    const RegularFile::Moved moved = RegularFile::moveAside(path);
    const QString name = QFileInfo(path).fileName();
    if (!moved.ok) {
        SystemLog::write(QStringLiteral("Tavrel: 読めなかった ") + name + QStringLiteral(" を残せませんでした: ") +
                         moved.why);
        return false;
    }
    SystemLog::write(QStringLiteral("Tavrel: 読めなかった ") + name + QStringLiteral(" を ") +
                     QFileInfo(moved.path).fileName() + QStringLiteral(" として残しました") +
                     (note.isEmpty() ? QString() : QStringLiteral("。") + note));
    return true;
}

bool keepAsideUnless(const QString& path, qint64 limit, const std::function<bool(const QByteArray&)>& readsWell)
{
    const ReadResult result = readFile(path, limit);
    if (result.state == ReadState::absent)
        return true;
    if (result.state == ReadState::ok && readsWell(result.data))
        return true;
    // Reached for an unreadable file as well as for one that readsWell rejects. In a snapshot run
    // keepAside moves nothing in the configuration folder, so the answer for such a file is false.
    return keepAside(path);
}

WriteResult ensureFolder(const QString& dir)
{
    const QString clean = QDir::cleanPath(dir);
    // A folder that already exists is accepted with the permissions it has; 0700 applies only to
    // one created below.
    if (QFileInfo(clean).isDir() || snapshotLeavesAlone(clean))
        return {};
    const QString parent = QFileInfo(clean).absolutePath();
    // The parents are made separately by mkpath with default permissions, so only the last folder
    // gets the explicit 0700. EACCES stands in when errno holds no reason, as its text would
    // otherwise report success.
    if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent))
        return WriteResult::failure(QStringLiteral("%1: %2").arg(parent, errnoText(errno ? errno : EACCES)));
    // EEXIST is let through because another process may have made the folder since the check
    // above.
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) != 0 && errno != EEXIST)
        return WriteResult::failure(QStringLiteral("%1: %2").arg(clean, errnoText(errno)));
    // EEXIST also comes back when a plain file holds the name, so the result is checked once more
    // and reported as ENOTDIR.
    if (!QFileInfo(clean).isDir())
        return WriteResult::failure(QStringLiteral("%1: %2").arg(clean, errnoText(ENOTDIR)));
    return {};
}

WriteResult ensureConfigDir()
{
    return ensureFolder(Paths::configDir());
}

WriteResult writeAtomically(const QString& path, const QByteArray& data)
{
    // Reports success although nothing was written, so callers in a snapshot run carry on as after
    // a real save.
    if (snapshotLeavesAlone(path))
        return {};
    if (const std::optional<QString> error = WholeFile::write(path, data, 0600, beforeRenameHook()))
        return WriteResult::failure(*error);
    return {};
}

bool removeLinkInPlace(const QString& path)
{
    if (snapshotLeavesAlone(path))
        return !WholeFile::isLink(path); // the link stays, and nothing is done through it
    return WholeFile::removeLinkInPlace(path);
}

void removeStaleTemporaries(const QString& dir)
{
    if (snapshotLeavesAlone(dir))
        return;
    static const QRegularExpression pattern(QStringLiteral("^.+\\.tmp-[A-Za-z0-9]{6}$"));
    const QDir folder(dir);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The glob is a coarse filter whose "?" takes any character; the expression then demands six
    // ASCII letters or digits and a name before ".tmp-". "a.json.tmp-x1Y2z3" passes both,
    // "a.json.tmp-x1_2z3" only the glob. Hidden is needed for names that begin with a dot.
    for (const QString& name : folder.entryList({QStringLiteral("*.tmp-??????")}, QDir::Files | QDir::Hidden)) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link fails the regular-file test instead
        // of being judged by its target.
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // A file last changed 599 seconds ago stays and one of 600 goes; a modification time in
        // the future gives a negative age and also stays.
        if (now - st.st_mtime < staleAfterSeconds)
            continue;
        ::unlink(path.constData());
    }
}

void setBeforeRenameForTesting(std::function<bool()> hook)
{
    beforeRenameHook() = std::move(hook);
}

} // namespace ConfigFiles
