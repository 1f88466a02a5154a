#include "services/LockFile.h"

#include "model/ConfigFiles.h"
#include "model/ConfigStore.h"
#include "model/Edition.h"
#include "platform/ProcessInfo.h"
#include "platform/SystemLog.h"
#include "services/CommandRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

const QLatin1String identityWord(LockFile::processWord);

// An optional sign and decimal digits, nothing else, within 64 bits.
std::optional<qint64> decimal(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Every character that the key=value reader takes for the end of a line.
QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const char16_t c : {u'\n', u'\v', u'\f', u'\r', u'\u0085', u'\u2028', u'\u2029'})
        text.replace(QChar(c), QLatin1Char(' '));
    return text;
}

// The reader takes a lock of ConfigFiles::smallLimit bytes at most, and a watched program's name may
// be as long as its desktop entry: a label that would not fit is cut at the last whole character.
QByteArray cutToFit(QByteArray utf8, qint64 room)
{
    if (utf8.size() <= room)
        return utf8;
    qsizetype end = qsizetype(std::max<qint64>(room, 0));
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    utf8.truncate(end);
    return utf8;
}

// A process that has ended but is not yet reaped still has its pid, its name in ps and takes signal 0.
bool hasEnded(qint32 pid)
{
    const auto status = ProcessInfo::status(QStringLiteral("/proc"), pid);
    return status && (status->state == 'Z' || status->state == 'X');
}

bool isLive(const LockInfo& lock)
{
    if (hasEnded(lock.pid))
        return false;
    const CommandResult ps = runCommand(QStringLiteral("/bin/ps"), {QStringLiteral("-p"), QString::number(lock.pid),
                                                                    QStringLiteral("-o"), QStringLiteral("command=")});
    if (!ps.stdoutText.contains(identityWord))
        return false;
    return Edition::appStore || ProcessInfo::canSignal(lock.pid);
}

} // namespace

LockFile::LockFile(QString folder, qint32 pid)
    : m_folder(std::move(folder)), m_path(QDir(m_folder).filePath(QStringLiteral("current"))), m_pid(pid)
{
}

void LockFile::remove() const
{
    QFile::remove(m_path);
}

void LockFile::write(qint64 endEpoch, const QString& label) const
{
    const QByteArray head =
        "PID=" + QByteArray::number(m_pid) + "\nEND_EPOCH=" + QByteArray::number(endEpoch) + "\nLABEL=";
    const QByteArray text = head + cutToFit(oneLine(label).toUtf8(), ConfigFiles::smallLimit - head.size() - 1) + "\n";
    ConfigFiles::WriteResult result = ConfigFiles::ensureFolder(m_folder);
    if (result)
        result = ConfigFiles::writeAtomically(m_path, text);
    if (!result)
        SystemLog::write(QStringLiteral("Tavrel: ロックファイルを書けませんでした: ") + result.error);
}

std::optional<LockInfo> LockFile::read() const
{
    const auto text = ConfigFiles::readSmallUtf8(m_path);
    if (!text)
        return std::nullopt;
    const ConfigStore::KeyValues values = ConfigStore::parse(*text);
    const auto pid = decimal(values.value(QStringLiteral("PID")));
    if (!pid || *pid > std::numeric_limits<qint32>::max() || *pid <= 1)
        return std::nullopt;
    LockInfo lock;
    lock.pid = static_cast<qint32>(*pid);
    lock.endEpoch = decimal(values.value(QStringLiteral("END_EPOCH"))).value_or(0);
    lock.label = values.value(QStringLiteral("LABEL"));
    return lock;
}

void LockFile::clearIfMine() const
{
    const auto lock = read();
    if (lock && lock->pid == m_pid)
        remove();
}

std::optional<LockInfo> LockFile::otherRunning() const
{
    if (!QFileInfo::exists(m_path))
        return std::nullopt;
    const auto lock = read();
    if (!lock) {
        remove();
        return std::nullopt;
    }
    if (lock->pid == m_pid)
        return std::nullopt;
    if (isLive(*lock))
        return lock;
    remove();
    return std::nullopt;
}

bool LockFile::isSameInstance(const LockInfo& lock) const
{
    if (lock.pid <= 1 || lock.pid == m_pid || !ProcessInfo::canSignal(lock.pid))
        return false;
    const QString proc = QStringLiteral("/proc");
    const auto args = ProcessInfo::commandLine(proc, lock.pid);
    const auto exe = ProcessInfo::executable(proc, lock.pid);
    return args && args->join(QLatin1Char(' ')).contains(identityWord) && exe && exe->contains(identityWord);
}

bool LockFile::waitUntilGone(qint32 pid, std::chrono::milliseconds limit)
{
    return ProcessInfo::waitForExit(pid, limit);
}

bool LockFile::stopOther(const LockInfo& lock) const
{
    if (isSameInstance(lock)) {
        if (ProcessInfo::terminate(lock.pid) && !waitUntilGone(lock.pid))
            return false;
    }
    // Gone, or no longer this application: its lock is stale either way.
    const auto current = read();
    if (current && current->pid == lock.pid)
        remove();
    return true;
}
