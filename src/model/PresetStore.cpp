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
#include <limits>
#include <type_traits>

namespace {

template <typename T>
DecodedRecords<T> decode(const QByteArray& data, const std::atomic_bool* stop = nullptr,
                         qsizetype keep = std::numeric_limits<qsizetype>::max())
{
    if (!ConfigFiles::isUtf8(data))
        return {std::nullopt, QStringLiteral("UTF-8 のテキストではありません")};
    return decodeRecordArray<T>(data, stop, keep);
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

// What a write finds in the file's place: its list when it loads; a file that is there but does
// not load is moved aside, so the coming write cannot destroy it (`kept` false when it could not be).
template <typename T> struct Found {
    QList<T> list;
    bool kept = true;
};

size_t digestOf(const QByteArray& data)
{
    return qHashBits(data.constData(), size_t(data.size()));
}

// `earlier`, when it read these very bytes and holds enough entries for a merge cut to `needed`.
const QList<HistoryEntry>* stillValid(const PresetStore::ReadHistory* earlier, const QByteArray& data, qsizetype needed)
{
    if (!earlier || !earlier->entries || earlier->bytes != data.size() || earlier->digest != digestOf(data))
        return nullptr;
    const QList<HistoryEntry>& entries = *earlier->entries;
    return entries.size() == earlier->total || entries.size() >= needed ? &entries : nullptr;
}

// `earlier` spares the decoding of a file read before (see stillValid); a merge cut to `needed`
// takes no entry past it.
template <typename T>
Found<T> readOrKeepAside(const QString& path, const PresetStore::ReadHistory* earlier = nullptr,
                         qsizetype needed = std::numeric_limits<qsizetype>::max())
{
    const ConfigFiles::ReadResult read = ConfigFiles::readFile(path, ConfigFiles::recordLimit);
    if (read.state == ConfigFiles::ReadState::absent)
        return {};
    if (read.state == ConfigFiles::ReadState::ok) {
        if constexpr (std::is_same_v<T, HistoryEntry>) {
            if (const QList<HistoryEntry>* known = stillValid(earlier, read.data, needed))
                return {*known};
        }
        if (std::optional<QList<T>> list = decode<T>(read.data, nullptr, needed).list)
            return {std::move(*list)};
    }
    return {{}, ConfigFiles::keepAside(path, keptNote<T>())};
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

template <typename T> std::optional<QList<T>> load(const QString& path, const std::atomic_bool* stop)
{
    const ConfigFiles::ReadResult data = ConfigFiles::readFile(path, ConfigFiles::recordLimit);
    if (data.state == ConfigFiles::ReadState::absent)
        return std::nullopt;
    if (data.state == ConfigFiles::ReadState::unreadable) {
        logReadFailure(path, data.why);
        return std::nullopt;
    }
    DecodedRecords<T> decoded = decode<T>(data.data, stop);
    if (!decoded.list && !decoded.stopped)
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
    if (!readOrKeepAside<T>(path).kept)
        return;
    if (const auto written = ConfigFiles::writeAtomically(path, encode(list)); !written)
        logSaveFailure(path, written.error);
}

ReadHistory loadHistory(const QString& path, qsizetype keep, const std::atomic_bool* stop)
{
    const ConfigFiles::ReadResult data = ConfigFiles::readFile(path, ConfigFiles::recordLimit);
    if (data.state == ConfigFiles::ReadState::absent)
        return {};
    if (data.state == ConfigFiles::ReadState::unreadable) {
        logReadFailure(path, data.why);
        return {};
    }
    DecodedRecords<HistoryEntry> decoded = decode<HistoryEntry>(data.data, stop, keep);
    if (!decoded.list) {
        if (!decoded.stopped)
            logReadFailure(path, decoded.error);
        return {};
    }
    return {std::move(decoded.list), decoded.total, data.data.size(), digestOf(data.data)};
}

SavedHistory saveHistory(const QList<HistoryEntry>& before, const QList<HistoryEntry>& after, int limit,
                         const QString& path, const ReadHistory* read)
{
    if (const auto folder = ConfigFiles::ensureFolder(QFileInfo(path).absolutePath()); !folder) {
        logSaveFailure(path, folder.error);
        return {after, false};
    }
    // Held while the history is read, merged and written, so two instances take turns.
    const FileLock lock(path + QStringLiteral(".lock"));
    // One reading: a file that does not load is kept aside, with its own log line, and merges as empty.
    // Past `limit` kept entries and those this instance removed, the file's entries are cut anyway.
    const Found<HistoryEntry> disk = readOrKeepAside<HistoryEntry>(path, read, qsizetype(limit) + before.size());
    if (!disk.kept)
        return {after, false};
    QList<HistoryEntry> list = merged(disk.list, before, after);
    if (list.size() > limit)
        list.resize(std::max(0, limit));
    const auto written = ConfigFiles::writeAtomically(path, encode(list));
    if (!written)
        logSaveFailure(path, written.error);
    return {list, written.ok};
}

template std::optional<QList<UserPreset>> load<UserPreset>(const QString&, const std::atomic_bool*);
template std::optional<QList<HistoryEntry>> load<HistoryEntry>(const QString&, const std::atomic_bool*);
template QByteArray encode<UserPreset>(const QList<UserPreset>&);
template QByteArray encode<HistoryEntry>(const QList<HistoryEntry>&);
template void save<UserPreset>(const QList<UserPreset>&, const QString&);
template void save<HistoryEntry>(const QList<HistoryEntry>&, const QString&);

} // namespace PresetStore
