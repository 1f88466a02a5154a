#include "model/KeptCopyIds.h"

#include "model/ConfigFiles.h"
#include "model/HistoryEntry.h"
#include "model/RecordArrayCheck.h"
#include "model/RecordJson.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <limits>

#include <sys/stat.h>

namespace {

// What tells whether a copy is still the one that was read.
struct Stamp {
    qint64 size = -1;
    qint64 modified = -1; // nanoseconds since 1970

    bool operator==(const Stamp&) const = default;
};

struct Remembered {
    Stamp stamp;
    QSet<QUuid> ids;
    bool whole = false;

    bool operator==(const Remembered&) const = default;
};

struct Records {
    QHash<QString, Remembered> copies; // by the copy's file name
    QSet<QUuid> gone;                  // seen in damaged copies that are no longer there as they were

    bool operator==(const Records&) const = default;
};

// A time of change beyond what 64 bits of nanoseconds hold (before 1678, after 2262) is stored as
// the nearest that is held, so its record still reads back.
qint64 nanosecondsOf(const timespec& time)
{
    qint64 ns = 0;
    if (__builtin_mul_overflow(qint64(time.tv_sec), qint64(1'000'000'000), &ns) ||
        __builtin_add_overflow(ns, qint64(time.tv_nsec), &ns))
        return time.tv_sec < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return ns;
}

std::optional<Stamp> stampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return Stamp{st.st_size, nanosecondsOf(st.st_mtim)};
}

bool stopped(const std::atomic_bool* stop)
{
    return stop && *stop;
}

// Whether the copy read whole as a history. An earlier version wrote "whole", which took any JSON
// text for one: only its "false" still stands; without either key the copy is read anew.
std::optional<bool> historyOf(const QJsonObject& o)
{
    if (const QJsonValue history = o.value(QLatin1String("history")); history.isBool())
        return history.toBool();
    if (const QJsonValue whole = o.value(QLatin1String("whole")); whole.isBool() && !whole.toBool())
        return false;
    return std::nullopt;
}

// How the remembered file is read: `stop` ends it early with what it has come to; with `among`,
// only the ids in it are taken.
struct Reading {
    const std::atomic_bool* stop = nullptr;
    const QSet<QUuid>* among = nullptr;

    bool takes(const QUuid& id) const { return !among || among->contains(id); }
};

std::optional<Remembered> recordOf(const QJsonObject& o, const Reading& reading)
{
    const QJsonValue size = o.value(QLatin1String("size"));
    const QJsonValue modified = o.value(QLatin1String("modified"));
    const std::optional<bool> history = historyOf(o);
    if (!size.isDouble() || !modified.isString() || !o.value(QLatin1String("ids")).isArray() || !history)
        return std::nullopt;
    bool ok = false;
    Remembered r{{size.toInteger(-1), modified.toString().toLongLong(&ok)}, {}, *history};
    for (const QJsonValue& id : o.value(QLatin1String("ids")).toArray()) {
        if (stopped(reading.stop))
            return std::nullopt;
        const QUuid uuid = QUuid::fromString(id.toString());
        ok = ok && !uuid.isNull();
        if (reading.takes(uuid))
            r.ids.insert(uuid);
    }
    return ok ? std::optional(r) : std::nullopt;
}

// The remembered file; anything in it that does not read as a record is read anew from its copy.
// Of the ids of copies that are gone, every one that still reads is kept: there is nothing to read anew.
Records readRecords(const QString& file, const Reading& reading = {})
{
    Records records;
    const auto data = ConfigFiles::read(file);
    if (!data)
        return records;
    for (const QJsonValue& value : QJsonDocument::fromJson(*data).array()) {
        if (stopped(reading.stop))
            return records;
        const QJsonObject o = value.toObject();
        if (const QJsonValue gone = o.value(QLatin1String("gone")); gone.isArray()) {
            for (const QJsonValue& id : gone.toArray()) {
                if (stopped(reading.stop))
                    return records;
                if (const QUuid uuid = QUuid::fromString(id.toString()); !uuid.isNull() && reading.takes(uuid))
                    records.gone.insert(uuid);
            }
            continue;
        }
        const QString name = o.value(QLatin1String("name")).toString();
        const auto record = recordOf(o, reading);
        if (!name.isEmpty() && record)
            records.copies.insert(name, *record);
    }
    return records;
}

QJsonArray textsOf(const QSet<QUuid>& ids)
{
    QJsonArray texts;
    for (const QUuid& id : ids)
        texts.append(RecordJson::uuidText(id));
    return texts;
}

void writeRecords(const QString& file, const Records& records)
{
    QJsonArray array;
    for (auto it = records.copies.constBegin(); it != records.copies.constEnd(); ++it) {
        // The time as text: a double cannot hold nanoseconds since 1970 exactly.
        array.append(QJsonObject{{QStringLiteral("name"), it.key()},
                                 {QStringLiteral("size"), it->stamp.size},
                                 {QStringLiteral("modified"), QString::number(it->stamp.modified)},
                                 {QStringLiteral("ids"), textsOf(it->ids)},
                                 {QStringLiteral("history"), it->whole}});
    }
    if (!records.gone.isEmpty())
        array.append(QJsonObject{{QStringLiteral("gone"), textsOf(records.gone)}});
    // A write that fails only costs another reading of the copies next time.
    ConfigFiles::writeAtomically(file, QJsonDocument(array).toJson(QJsonDocument::Indented));
}

// Whatever stands under a copy's name: a FIFO, a folder or a link that leads nowhere is a copy too,
// one that cannot be read.
QStringList copiesOf(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().entryList({info.fileName() + QStringLiteral(".unreadable*")},
                                QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

namespace KeptCopyIds {

QString rememberedFile(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-kept-ids.json"));
}

Known remembered(const QString& path, const QSet<QUuid>* among)
{
    const QFileInfo info(path);
    const Records records = readRecords(rememberedFile(path), {nullptr, among});
    Known known{records.gone};
    const QStringList copies = copiesOf(path);
    for (const QString& name : copies) {
        // A copy that cannot be read may name any run: until it has been read whole, it holds back.
        const auto stamp = stampOf(info.dir().filePath(name));
        const auto record = records.copies.constFind(name);
        if (!stamp || record == records.copies.constEnd() || record->stamp != *stamp) {
            known.complete = known.current = false;
            continue;
        }
        known.ids |= record->ids;
        known.complete = known.complete && record->whole;
    }
    // A damaged copy that the user removed holds nothing back, yet the runs seen in it stay.
    const QSet<QString> present(copies.cbegin(), copies.cend());
    for (auto it = records.copies.constBegin(); it != records.copies.constEnd(); ++it) {
        if (present.contains(it.key()))
            continue;
        known.current = false;
        if (!it->whole)
            known.ids |= it->ids;
    }
    return known;
}

QSet<QUuid> of(const QString& path, const std::atomic_bool* stop, const std::function<QSet<QUuid>()>& stillNeeded)
{
    const QFileInfo info(path);
    const QStringList copies = copiesOf(path);
    if (copies.isEmpty() && !QFileInfo::exists(rememberedFile(path)))
        return {};
    const Records before = readRecords(rememberedFile(path), {stop});
    Records now;
    for (const QString& name : copies) {
        const QString copy = info.dir().filePath(name);
        const auto stamp = stampOf(copy);
        if (!stamp)
            continue;
        const auto known = before.copies.constFind(name);
        if (known != before.copies.constEnd() && known->stamp == *stamp) {
            now.copies.insert(name, *known);
            continue;
        }
        // Unread, it counts for nothing now and is read again next time.
        if (auto found = scan(copy, stop))
            now.copies.insert(name, {*stamp, std::move(found->ids), found->whole});
    }
    // A damaged copy changed or removed leaves what it showed behind: those runs may have no other record.
    now.gone = before.gone;
    for (auto it = before.copies.constBegin(); it != before.copies.constEnd(); ++it) {
        if (!it->whole && now.copies.value(it.key()) != *it)
            now.gone |= it->ids;
    }
    // Stopped, nothing is written: what was read may be only a part.
    if (!stopped(stop) && stillNeeded && !now.gone.isEmpty())
        now.gone &= stillNeeded();
    if (now != before && !stopped(stop))
        writeRecords(rememberedFile(path), now);
    QSet<QUuid> ids = now.gone;
    for (const Remembered& record : std::as_const(now.copies))
        ids |= record.ids;
    return ids;
}

std::optional<Scanned> scan(const QString& copyPath, const std::atomic_bool* stop)
{
    static const QRegularExpression uuid(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
    constexpr qint64 chunk = 1024 * 1024;
    constexpr qint64 overlap = 35; // a UUID that straddles two chunks is found in the second
    Scanned scanned;
    const RegularFile::Opened opened = RegularFile::open(copyPath);
    if (opened.state != RegularFile::State::ok)
        return std::nullopt;
    // Larger than any file of ours: damage, whatever it holds.
    const bool smallEnough = opened.size <= ConfigFiles::recordLimit;
    RecordArrayCheck text([](const QJsonObject& o) { return HistoryEntry::fromJson(o).has_value(); });
    QFile& file = *opened.file;
    QByteArray carry;
    while (!file.atEnd()) {
        if (stopped(stop))
            return std::nullopt;
        const QByteArray read = file.read(chunk);
        if (read.isEmpty())
            return std::nullopt; // an error of the disk: it may read another time
        if (smallEnough && !text.failed())
            text.feed(read);
        const QByteArray block = carry + read;
        for (auto it = uuid.globalMatch(QString::fromLatin1(block)); it.hasNext();)
            scanned.ids.insert(QUuid::fromString(it.next().captured()));
        carry = block.right(overlap);
    }
    scanned.whole = smallEnough && text.whole();
    return scanned;
}

} // namespace KeptCopyIds
