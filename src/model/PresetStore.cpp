#include "model/PresetStore.h"

#include "model/ConfigFiles.h"
#include "model/Paths.h"
#include "model/RecordArray.h"
#include "platform/SystemLog.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

template <typename T> DecodedRecords<T> decode(const QByteArray& data)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)utf8.decode(data);
    if (utf8.hasError())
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

// Moves a file that is there but does not load aside, so the coming write cannot destroy it.
template <typename T> bool keepIfUnreadable(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return true;
    const auto data = ConfigFiles::read(path);
    if (data && decode<T>(*data).list)
        return true;
    const QString kept = path + QStringLiteral(".unreadable");
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) != 0) {
        logSaveFailure(path, fileNameOf(kept) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    SystemLog::write(QStringLiteral("Tavrel: 読めなかった ") + fileNameOf(path) + QStringLiteral(" を ") +
                     fileNameOf(kept) + QStringLiteral(" として残しました"));
    return true;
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
    const auto data = ConfigFiles::read(path);
    if (!data)
        return std::nullopt;
    DecodedRecords<T> decoded = decode<T>(*data);
    if (!decoded.list)
        SystemLog::write(QStringLiteral("Tavrel: ") + fileNameOf(path) + QStringLiteral(" を読めませんでした: ") +
                         decoded.error);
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

template std::optional<QList<UserPreset>> load<UserPreset>(const QString&);
template std::optional<QList<HistoryEntry>> load<HistoryEntry>(const QString&);
template QByteArray encode<UserPreset>(const QList<UserPreset>&);
template QByteArray encode<HistoryEntry>(const QList<HistoryEntry>&);
template void save<UserPreset>(const QList<UserPreset>&, const QString&);
template void save<HistoryEntry>(const QList<HistoryEntry>&, const QString&);

} // namespace PresetStore
