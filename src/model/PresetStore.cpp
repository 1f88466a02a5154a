#include "model/PresetStore.h"

#include "model/ConfigFiles.h"
#include "model/Paths.h"
#include "model/RecordArray.h"
#include "platform/FileLock.h"
#include "platform/SystemLog.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace {

template <typename T> DecodedRecords<T> decode(const QByteArray& data)
{
    if (!ConfigFiles::isUtf8(data))
        return {std::nullopt, QStringLiteral("UTF-8 のテキストではありません")};
    return decodeRecordArray<T>(data);
}

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

void logSaveFailure(const QString& path, const QString& error)
{
    SystemLog::write(QStringLiteral("Tavrel: ") + fileNameOf(path) + QStringLiteral(" を保存できませんでした: ") +
                     error);
}

void logReadFailure(const QString& path, const QString& error)
{
    SystemLog::write(QStringLiteral("Tavrel: ") + fileNameOf(path) + QStringLiteral(" を読めませんでした: ") + error);
}

// What the log line of a kept file adds. A history that does not load may have named any run: no
// sample file is pruned while its copy stays (KeptCopyIds), and the user is told how to end that.
template <typename T> QString keptNote()
{
    return {};
}

template <> QString keptNote<HistoryEntry>()
{
    return QStringLiteral("このファイルを削除するまで、古い記録は削除しません。");
}

// Moves a file that is there but does not load aside, so the coming write cannot destroy it.
template <typename T> bool keepIfUnreadable(const QString& path)
{
    const ConfigFiles::ReadResult read = ConfigFiles::readFile(path, ConfigFiles::recordLimit);
    if (read.state == ConfigFiles::ReadState::absent)
        return true;
    if (read.state == ConfigFiles::ReadState::ok && decode<T>(read.data).list)
        return true;
    return ConfigFiles::keepAside(path, keptNote<T>());
}

QHash<QUuid, HistoryEntry> byId(const QList<HistoryEntry>& list)
{
    QHash<QUuid, HistoryEntry> map;
    for (const HistoryEntry& entry : list)
        map.insert(entry.id, entry);
    return map;
}

// What is on disk, with this instance's own changes since `before` laid over it: the entries it
// added first (they are the newest), then the file's entries in the file's order, each in this
// instance's version where it changed one, without those it removed; last the entries it changed
// that the file no longer has. No clock decides the order, so a clock set back cannot bury a run.
QList<HistoryEntry> merged(const QList<HistoryEntry>& disk, const QList<HistoryEntry>& before,
                           const QList<HistoryEntry>& after)
{
    const QHash<QUuid, HistoryEntry> old = byId(before);
    const QHash<QUuid, HistoryEntry> mine = byId(after);
    const auto changedHere = [&](const HistoryEntry& entry) {
        const auto was = old.constFind(entry.id);
        return was != old.constEnd() && *was != entry;
    };
    QList<HistoryEntry> result;
    QSet<QUuid> taken;
    const auto take = [&](const HistoryEntry& entry) {
        if (!taken.contains(entry.id)) {
            result << entry;
            taken.insert(entry.id);
        }
    };
    for (const HistoryEntry& entry : after) {
        if (!old.contains(entry.id))
            take(entry);
    }
    for (const HistoryEntry& entry : disk) {
        const auto own = mine.constFind(entry.id);
        if (own == mine.constEnd()) {
            if (!old.contains(entry.id)) // removed here otherwise
                take(entry);
            continue;
        }
        take(changedHere(*own) ? *own : entry);
    }
    for (const HistoryEntry& entry : after) {
        if (changedHere(entry))
            take(entry);
    }
    return result;
}

} // namespace

namespace PresetStore {

QString presetsFile()
{
    return Paths::configDir() + QStringLiteral("presets.json");
}

QString historyFile()
{
    return Paths::configDir() + QStringLiteral("history.json");
}

template <typename T> std::optional<QList<T>> load(const QString& path)
{
    const ConfigFiles::ReadResult data = ConfigFiles::readFile(path, ConfigFiles::recordLimit);
    if (data.state == ConfigFiles::ReadState::absent)
        return std::nullopt;
    if (data.state == ConfigFiles::ReadState::unreadable) {
        logReadFailure(path, data.why);
        return std::nullopt;
    }
    DecodedRecords<T> decoded = decode<T>(data.data);
    if (!decoded.list)
        logReadFailure(path, decoded.error);
    return decoded.list;
}

template <typename T> QByteArray encode(const QList<T>& list)
{
    QJsonArray array;
    for (const T& item : list)
        array.append(item.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

template <typename T> void save(const QList<T>& list, const QString& path)
{
    if (const auto folder = ConfigFiles::ensureFolder(QFileInfo(path).absolutePath()); !folder) {
        logSaveFailure(path, folder.error);
        return;
    }
    if (!keepIfUnreadable<T>(path))
        return;
    if (const auto written = ConfigFiles::writeAtomically(path, encode(list)); !written)
        logSaveFailure(path, written.error);
}

SavedHistory saveHistory(const QList<HistoryEntry>& before, const QList<HistoryEntry>& after, int limit,
                         const QString& path)
{
    if (const auto folder = ConfigFiles::ensureFolder(QFileInfo(path).absolutePath()); !folder) {
        logSaveFailure(path, folder.error);
        return {after, false};
    }
    // Held while the history is read, merged and written, so two instances take turns.
    const FileLock lock(path + QStringLiteral(".lock"));
    if (!keepIfUnreadable<HistoryEntry>(path))
        return {after, false};
    // Quietly: a file that does not load has just been kept aside, with its own log line.
    QList<HistoryEntry> disk;
    if (const auto data = ConfigFiles::read(path))
        disk = decode<HistoryEntry>(*data).list.value_or(QList<HistoryEntry>{});
    QList<HistoryEntry> list = merged(disk, before, after);
    if (list.size() > limit)
        list.resize(std::max(0, limit));
    const auto written = ConfigFiles::writeAtomically(path, encode(list));
    if (!written)
        logSaveFailure(path, written.error);
    return {list, written.ok};
}

template std::optional<QList<UserPreset>> load<UserPreset>(const QString&);
template std::optional<QList<HistoryEntry>> load<HistoryEntry>(const QString&);
template QByteArray encode<UserPreset>(const QList<UserPreset>&);
template QByteArray encode<HistoryEntry>(const QList<HistoryEntry>&);
template void save<UserPreset>(const QList<UserPreset>&, const QString&);
template void save<HistoryEntry>(const QList<HistoryEntry>&, const QString&);

} // namespace PresetStore
