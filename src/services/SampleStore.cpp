#include "services/SampleStore.h"

#include "model/ConfigFiles.h"
#include "model/Paths.h"
#include "model/RecordArray.h"
#include "model/RecordJson.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString jsonEnding = QStringLiteral(".json");

void logSaveFailure(const QString& error)
{
    SystemLog::write(QStringLiteral("Tavrel: 記録を保存できませんでした: ") + error);
}

// The run a file of the folder belongs to.
std::optional<QUuid> idOf(const QString& name)
{
    if (!name.endsWith(jsonEnding))
        return std::nullopt;
    return RecordJson::uuidFrom(name.chopped(jsonEnding.size()));
}

// The samples folder is ours, inside the configuration folder: a link in its place would have the
// saves and the pruning write and delete in another folder. The link goes; the next save makes the
// folder anew.
bool ownFolderInPlace()
{
    return ConfigFiles::removeLinkInPlace(QDir::cleanPath(SampleStore::dir()));
}

} // namespace

namespace SampleStore {

QString dir()
{
    return Paths::configDir() + QStringLiteral("samples/");
}

QString file(const QUuid& id)
{
    // A run saves under the same name every half minute: the name is kept, per thread.
    thread_local QUuid knownId;
    thread_local QString knownName;
    if (knownName.isEmpty() || id != knownId) {
        knownName = RecordJson::uuidText(id) + jsonEnding;
        knownId = id;
    }
    return dir() + knownName;
}

QByteArray encode(const QList<Sample>& samples)
{
    QJsonArray array;
    for (const Sample& sample : samples)
        array.append(sample.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

Decoded decode(const QByteArray& data)
{
    DecodedRecords<Sample> records = decodeRecordArray<Sample>(data);
    return {std::move(records.list), records.error};
}

void save(const QList<Sample>& samples, const QUuid& id)
{
    saveEncoded(encode(samples), id);
}

void saveEncoded(const QByteArray& data, const QUuid& id)
{
    if (!ownFolderInPlace())
        return;
    // The folders are there for every save but a run's first one; they are made when a write fails.
    if (ConfigFiles::writeAtomically(file(id), data))
        return;
    // The configuration folder first, so that it too is made private.
    if (const auto folder = ConfigFiles::ensureConfigDir(); !folder) {
        logSaveFailure(folder.error);
        return;
    }
    if (const auto folder = ConfigFiles::ensureFolder(dir()); !folder) {
        logSaveFailure(folder.error);
        return;
    }
    if (const auto written = ConfigFiles::writeAtomically(file(id), data); !written)
        logSaveFailure(written.error);
}

QList<Sample> load(const QUuid& id)
{
    const ConfigFiles::ReadResult data = ConfigFiles::readFile(file(id), ConfigFiles::recordLimit);
    if (data.state == ConfigFiles::ReadState::unreadable)
        SystemLog::write(QStringLiteral("Tavrel: 記録を読めませんでした（") + RecordJson::uuidText(id) +
                         QStringLiteral("）: ") + data.why);
    if (data.state != ConfigFiles::ReadState::ok)
        return {};
    Decoded decoded = decode(data.data);
    if (!decoded.samples) {
        SystemLog::write(QStringLiteral("Tavrel: 記録を読めませんでした（") + RecordJson::uuidText(id) +
                         QStringLiteral("）: ") + decoded.error);
        return {};
    }
    return *decoded.samples;
}

bool exists(const QUuid& id)
{
    return QFileInfo::exists(file(id));
}

QSet<QUuid> ids()
{
    QSet<QUuid> found;
    const QDir folder(dir());
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (const auto id = idOf(name))
            found.insert(*id);
    }
    return found;
}

void prune(const QSet<QUuid>& keep)
{
    const QDir folder(dir());
    if (!ownFolderInPlace() || !folder.exists())
        return;
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const auto id = idOf(name);
        if (!id || keep.contains(*id))
            continue;
        QFile doomed(folder.filePath(name));
        if (!doomed.remove())
            SystemLog::write(QStringLiteral("Tavrel: 古い記録を削除できませんでした（") + name +
                             QStringLiteral("）: ") + doomed.errorString());
    }
}

} // namespace SampleStore
