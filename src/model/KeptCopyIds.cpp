#include "model/KeptCopyIds.h"

#include "model/ConfigFiles.h"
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

    bool operator==(const Remembered&) const = default;
};

using Records = QHash<QString, Remembered>; // by the copy's file name

std::optional<Stamp> stampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return Stamp{st.st_size, qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// The remembered file; anything in it that does not read as a record is read anew from its copy.
Records readRecords(const QString& file)
{
    Records records;
    const auto data = ConfigFiles::read(file);
    if (!data)
        return records;
    for (const QJsonValue& value : QJsonDocument::fromJson(*data).array()) {
        const QJsonObject o = value.toObject();
        const QString name = o.value(QLatin1String("name")).toString();
        const QJsonValue size = o.value(QLatin1String("size"));
        const QJsonValue modified = o.value(QLatin1String("modified"));
        if (name.isEmpty() || !size.isDouble() || !modified.isString() || !o.value(QLatin1String("ids")).isArray())
            continue;
        bool ok = false;
        Remembered r{{size.toInteger(-1), modified.toString().toLongLong(&ok)}, {}};
        bool idsOk = ok;
        for (const QJsonValue& id : o.value(QLatin1String("ids")).toArray()) {
            const QUuid uuid = QUuid::fromString(id.toString());
            idsOk = idsOk && !uuid.isNull();
            r.ids.insert(uuid);
        }
        if (idsOk)
            records.insert(name, r);
    }
    return records;
}

void writeRecords(const QString& file, const Records& records)
{
    QJsonArray array;
    for (auto it = records.constBegin(); it != records.constEnd(); ++it) {
        QJsonArray ids;
        for (const QUuid& id : it->ids)
            ids.append(RecordJson::uuidText(id));
        // The time as text: a double cannot hold nanoseconds since 1970 exactly.
        array.append(QJsonObject{{QStringLiteral("name"), it.key()},
                                 {QStringLiteral("size"), it->stamp.size},
                                 {QStringLiteral("modified"), QString::number(it->stamp.modified)},
                                 {QStringLiteral("ids"), ids}});
    }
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

std::optional<QSet<QUuid>> remembered(const QString& path)
{
    const QFileInfo info(path);
    const QStringList copies = copiesOf(path);
    if (copies.isEmpty())
        return QSet<QUuid>{};
    const Records records = readRecords(rememberedFile(path));
    QSet<QUuid> ids;
    for (const QString& name : copies) {
        // A copy that cannot be read may name any run: until it has been read whole, it holds back.
        const auto stamp = stampOf(info.dir().filePath(name));
        const auto known = records.constFind(name);
        if (!stamp || known == records.constEnd() || known->stamp != *stamp)
            return std::nullopt;
        ids |= known->ids;
    }
    return ids;
}

QSet<QUuid> of(const QString& path, const std::atomic_bool* stop)
{
    const QFileInfo info(path);
    const QStringList copies = copiesOf(path);
    if (copies.isEmpty() && !QFileInfo::exists(rememberedFile(path)))
        return {};
    const Records before = readRecords(rememberedFile(path));
    Records now;
    QSet<QUuid> ids;
    for (const QString& name : copies) {
        const QString copy = info.dir().filePath(name);
        const auto stamp = stampOf(copy);
        if (!stamp)
            continue;
        const auto known = before.constFind(name);
        if (known != before.constEnd() && known->stamp == *stamp) {
            ids |= known->ids;
            now.insert(name, *known);
            continue;
        }
        // Unread, it counts for nothing now and is read again next time.
        if (auto found = scan(copy, stop)) {
            ids |= *found;
            now.insert(name, {*stamp, std::move(*found)});
        }
    }
    if (now != before && !(stop && *stop))
        writeRecords(rememberedFile(path), now);
    return ids;
}

std::optional<QSet<QUuid>> scan(const QString& copyPath, const std::atomic_bool* stop)
{
    static const QRegularExpression uuid(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
    constexpr qint64 chunk = 1024 * 1024;
    constexpr qint64 overlap = 35; // a UUID that straddles two chunks is found in the second
    QSet<QUuid> ids;
    const RegularFile::Opened opened = RegularFile::open(copyPath);
    if (opened.state != RegularFile::State::ok)
        return std::nullopt;
    QFile& file = *opened.file;
    QByteArray carry;
    while (!file.atEnd()) {
        if (stop && *stop)
            return std::nullopt;
        const QByteArray read = file.read(chunk);
        if (read.isEmpty())
            return std::nullopt; // an error of the disk: it may read another time
        const QByteArray block = carry + read;
        for (auto it = uuid.globalMatch(QString::fromLatin1(block)); it.hasNext();)
            ids.insert(QUuid::fromString(it.next().captured()));
        carry = block.right(overlap);
    }
    return ids;
}

} // namespace KeptCopyIds
