#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QString>

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>

// A file that holds one JSON array of records, each read by T::fromJson. One bad element makes the
// whole file unreadable; the error text says why, for the log line of the file's owner.
template <typename T> struct DecodedRecords {
    std::optional<QList<T>> list;
    QString error;
    bool stopped = false; // `stop` was set: nothing is known of the file
    qsizetype total = 0;  // records in the file, `list` holding the first `keep` of them
};

// `stop`, once set, ends the decoding between two records. Past the first `keep`, records are
// checked and not held: a file of a quarter of a million is read for its first few.
template <typename T>
DecodedRecords<T> decodeRecordArray(const QByteArray& data, const std::atomic_bool* stop = nullptr,
                                    qsizetype keep = std::numeric_limits<qsizetype>::max())
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt, QStringLiteral("JSON として正しくありません（") + QString::number(parseError.offset) +
                                  QStringLiteral(" バイト目: ") + parseError.errorString() + QStringLiteral("）")};
    if (!document.isArray())
        return {std::nullopt, QStringLiteral("配列ではありません")};
    const QJsonArray array = document.array();
    QList<T> list;
    list.reserve(std::min(array.size(), std::max<qsizetype>(0, keep)));
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (stop && *stop)
            return {std::nullopt, {}, true};
        auto item = array.at(i).isObject() ? T::fromJson(array.at(i).toObject()) : std::nullopt;
        if (!item)
            return {std::nullopt, QString::number(i + 1) + QStringLiteral(" 番目の項目の形式が正しくありません")};
        if (i < keep)
            list << std::move(*item);
    }
    return {std::move(list), {}, false, array.size()};
}
