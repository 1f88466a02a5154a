/*
 * Builds the run engine's notices as complete values and passes them to a sink according to the
 * user's settings. The factories fill in wording and numbers through L and send nothing; the
 * caller then calls send on the result. They initialise RunNotice by position (event, desktop
 * text, category, phone title, phone body, priority), so reordering or inserting fields in the
 * struct would shift their values.
 */
#include "engine/RunNotice.h"

#include "engine/RunNotices.h"
#include "model/Fmt.h"
#include "model/L.h"
#include "model/Settings.h"
#include "services/Notifier.h"

void RunNotice::send(const Settings& settings, RunNotices& sink) const
{
    // The two checks are independent: a notice may reach both places, one of them or neither.
    if (settings.macEvents.contains(event))
        sink.toMac(text, category);
    // With push off, the phone's event choices have no effect. A notice without its own phone body
    // repeats the desktop text there.
    if (settings.pushEnabled && settings.phoneEvents.contains(event))
        sink.toPhone(settings.pushTopic, phoneTitle, phoneBody.value_or(text), priority);
}

RunNotice RunNotice::endWarning(qint64 remaining, const QDateTime& end)
{
    // The category here is not empty, which gives the desktop notice its buttons. The phone gets
    // the remaining time as its title and the clock time of the end as its body.
    return {NotifyEvent::warnBefore,
            L(QStringLiteral("あと %@ で終わります。"), Fmt::jp(remaining)),
            Notifier::extendCategory,
            L(QStringLiteral("あと %@ で終了します"), Fmt::jp(remaining)),
            L(QStringLiteral("%@ にスリープできる状態に戻ります。"), Fmt::clock(end)),
            3};
}

RunNotice RunNotice::lidPutBack(const QString& reason)
{
    return {NotifyEvent::waiting,
            L(QStringLiteral("%@、MacBook を閉じるとスリープする状態に戻しました。"), reason),
            QString(),
            L(QStringLiteral("閉じたときの設定を戻しました")),
            std::nullopt,
            3};
}

RunNotice RunNotice::externalDisplayLost(bool lidHeld)
{
    // Only the sentence depends on the lid setting; with no phone body set, the phone receives
    // this same sentence under a fixed title.
    const QString text =
        lidHeld ? L(QStringLiteral("外部ディスプレイが外れました。MacBook を閉じてもスリープさせない設定のままです。"))
                : L(QStringLiteral("外部ディスプレイが外れました。MacBook を閉じているとスリープします。"));
    return {NotifyEvent::waiting, text, QString(), L(QStringLiteral("外部ディスプレイが外れました")), std::nullopt, 3};
}

RunNotice RunNotice::waitingBegins(const QString& reason)
{
    return {NotifyEvent::waiting,
            L(QStringLiteral("%@。再接続するまで一時停止して待ちます。"), reason),
            QString(),
            L(QStringLiteral("一時停止して待っています")),
            std::nullopt,
            3};
}

RunNotice RunNotice::waitingEnds()
{
    return {NotifyEvent::waiting,
            L(QStringLiteral("再接続したので、再開しました。")),
            QString(),
            L(QStringLiteral("再開しました")),
            std::nullopt,
            3};
}

RunNotice RunNotice::chipTemperature(qint64 celsius, bool hot)
{
    const QString degrees = QString::number(celsius);
    // A hot chip raises the priority from 4 to 5, while the other notices built here use 3.
    return {NotifyEvent::thermal,
            L(QStringLiteral("チップが %@℃ になりました。OVタヴレルは動いたままです。"), degrees),
            QString(),
            L(QStringLiteral("チップが %@℃ です"), degrees),
            L(QStringLiteral("OVタヴレルは動いたままです。Mac の様子を見てください。")),
            hot ? 5 : 4};
}

RunNotice RunNotice::idleUnreadable()
{
    return {NotifyEvent::waiting,
            L(QStringLiteral("このデスクトップでは操作のない時間を読み取れないため、画面を暗くできません。")),
            QString(),
            L(QStringLiteral("画面を暗くできません")),
            std::nullopt,
            3};
}

std::optional<RunNotice> RunNotice::finished(FinishReason reason, const QString& runLabel, qint64 batteryFloor)
{
    QString text;
    // There is no default case: a reason added to the enum without a case here would leave the
    // text empty. The label is used only for a watched run, the floor only for the battery.
    switch (reason) {
    case FinishReason::timeup:
        text = L(QStringLiteral("時間になりました。スリープできる状態に戻しました。"));
        break;
    case FinishReason::watch:
        text = L(QStringLiteral("%@ が終了したので、スリープできる状態に戻しました。"), runLabel);
        break;
    case FinishReason::idle:
        text = L(QStringLiteral("処理が終わったので、スリープできる状態に戻しました。"));
        break;
    case FinishReason::battery:
        text = L(QStringLiteral("バッテリーが %@% を切ったので、スリープできる状態に戻しました。"),
                 QString::number(batteryFloor));
        break;
    case FinishReason::user:
        return std::nullopt;
    }
    return RunNotice{NotifyEvent::finished, text, QString(), L(QStringLiteral("終わりました")), std::nullopt, 3};
}
