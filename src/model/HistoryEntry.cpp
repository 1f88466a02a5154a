/*
 * Turns the record of a run into the sentences of the history, and into JSON and back. Whether
 * guardedSeconds has a value decides if the run counts as still active; the other optional fields
 * only add detail. Reading gives either a complete entry or none.
 */
#include "model/HistoryEntry.h"

#include "model/Fmt.h"
#include "model/JsonRead.h"
#include "model/L.h"
#include "model/RecordJson.h"
#include "model/RunState.h"

#include <cmath>

QString HistoryEntry::resultText() const
{
    if (!guardedSeconds)
        return L(QStringLiteral("動いています"));
    const QString g = Fmt::jp(*guardedSeconds);
    // A missing or unknown reason counts as user, so a finished run always gets a sentence, the
    // plain "stopped" one after the switch.
    switch (fromRawValue<FinishReason>(reason.value_or(QString())).value_or(FinishReason::user)) {
    case FinishReason::timeup:
        return L(QStringLiteral("%@ で時間になりました"), g);
    case FinishReason::watch:
        return L(QStringLiteral("アプリが終わり %@ で終了"), g);
    case FinishReason::idle:
        return L(QStringLiteral("処理が終わり %@ で終了"), g);
    case FinishReason::battery:
        return L(QStringLiteral("バッテリーが減り %@ で終了"), g);
    case FinishReason::user:
        break;
    }
    return L(QStringLiteral("%@ で停止しました"), g);
}

std::optional<QString> HistoryEntry::closedText() const
{
    if (!closedSeconds || *closedSeconds < 1)
        return std::nullopt;
    const QString c = Fmt::jp(*closedSeconds);
    // Without a finite temperature the sentence still tells how long the lid was closed.
    if (!closedMaxChip || !std::isfinite(*closedMaxChip))
        return L(QStringLiteral("閉じていた %@"), c);
    // std::round rounds halves away from zero; formatted as a double, since a stored value may lie
    // beyond every integer type. Adding 0 turns a rounded -0 into 0.
    const QString t = QString::number(std::round(*closedMaxChip) + 0.0, 'f', 0);
    return L(QStringLiteral("閉じていた %@・最高 チップ %@℃"), c, t);
}

QJsonObject HistoryEntry::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), RecordJson::uuidText(id)},
        {QStringLiteral("startedAt"), RecordJson::dateText(startedAt)},
        {QStringLiteral("spec"), spec.toJson()},
    };
    // An optional field without a value gets no key at all, so that it comes back from fromJson as
    // none and not as zero.
    if (guardedSeconds)
        object.insert(QStringLiteral("guardedSeconds"), *guardedSeconds);
    if (reason)
        object.insert(QStringLiteral("reason"), *reason);
    if (closedSeconds)
        object.insert(QStringLiteral("closedSeconds"), *closedSeconds);
    // JSON has no word for a temperature that is not a number; such a reading is left out.
    if (closedMaxChip && std::isfinite(*closedMaxChip))
        object.insert(QStringLiteral("closedMaxChip"), *closedMaxChip);
    return object;
}

std::optional<HistoryEntry> HistoryEntry::fromJson(const QJsonObject& object)
{
    JsonRead read(object);
    const auto id = RecordJson::uuidFrom(read.requiredString(QStringLiteral("id")));
    const auto startedAt = RecordJson::dateFrom(read.requiredString(QStringLiteral("startedAt")));
    // A missing spec is handed on as an empty object, which leaves RunSpec::fromJson to decide
    // whether that will do.
    const auto spec = RunSpec::fromJson(read.optionalObject(QStringLiteral("spec")).value_or(QJsonObject()));
    HistoryEntry e;
    e.guardedSeconds = read.optionalInt64(QStringLiteral("guardedSeconds"));
    e.reason = read.optionalString(QStringLiteral("reason"));
    e.closedSeconds = read.optionalInt64(QStringLiteral("closedSeconds"));
    e.closedMaxChip = read.optionalDouble(QStringLiteral("closedMaxChip"));
    // Checked once, after the last read, so that ok() covers the optional fields too.
    if (!id || !startedAt || !spec || !read.ok())
        return std::nullopt;
    // The new entry started with a fresh id and the present time; the stored ones must replace
    // them, or the entry would no longer name its sample file.
    e.id = *id;
    e.startedAt = *startedAt;
    e.spec = *spec;
    return e;
}
