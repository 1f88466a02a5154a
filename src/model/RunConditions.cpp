/*
 * Describes the optional conditions of a run as a line of text and as JSON, and reads them back. A
 * battery floor counts as set by its presence, so a floor of 0 is still a condition.
 */
#include "model/RunConditions.h"

#include "model/JsonRead.h"
#include "model/L.h"

#include <QStringList>

bool RunConditions::isEmpty() const
{
    return !untilIdle && !batteryFloor && !whileOnPower && !whileExternalDisplay;
}

QString RunConditions::summary() const
{
    QStringList parts;
    if (untilIdle)
        parts << L(QStringLiteral("処理が終わったら終了"));
    if (batteryFloor)
        parts << L(QStringLiteral("バッテリー%@%で終了"), QString::number(*batteryFloor));
    if (whileOnPower)
        parts << L(QStringLiteral("電源アダプタ接続時だけ"));
    if (whileExternalDisplay)
        parts << L(QStringLiteral("外部ディスプレイ接続時だけ"));
    return parts.join(QStringLiteral(" \u00B7 "));
}

// The three flags are written even when false, while an absent floor gets no key.
QJsonObject RunConditions::toJson() const
{
    QJsonObject object{
        {QStringLiteral("untilIdle"), untilIdle},
        {QStringLiteral("whileOnPower"), whileOnPower},
        {QStringLiteral("whileExternalDisplay"), whileExternalDisplay},
    };
    if (batteryFloor)
        object.insert(QStringLiteral("batteryFloor"), *batteryFloor);
    return object;
}

std::optional<RunConditions> RunConditions::fromJson(const QJsonObject& object)
{
    JsonRead read(object);
    RunConditions c;
    c.untilIdle = read.optionalBool(QStringLiteral("untilIdle")).value_or(false);
    c.batteryFloor = read.optionalInt64(QStringLiteral("batteryFloor"));
    c.whileOnPower = read.optionalBool(QStringLiteral("whileOnPower")).value_or(false);
    c.whileExternalDisplay = read.optionalBool(QStringLiteral("whileExternalDisplay")).value_or(false);
    // value_or turns a flag of the wrong type into false just as it does a missing one, so only
    // this check tells them apart. The floor's range is not looked at here: 15 loads, and
    // RunSpec::isInRange refuses it.
    if (!read.ok())
        return std::nullopt;
    return c;
}
