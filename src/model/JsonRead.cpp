/*
 * Reads typed fields out of one JSON object and records every mismatch in a single flag, which
 * starts true and can only turn false. The optional readers get their value through present(),
 * which treats a missing key and null alike, and then check its type; the required readers build
 * on them and fail on an absent value too. A failed read still returns nullopt or a neutral
 * default, so a caller can read all its fields in a row, then ask ok() before using them.
 */
#include "model/JsonRead.h"

#include <QVariant>

#include <cmath>
#include <limits>

std::optional<QJsonValue> JsonRead::present(const QString& key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

std::optional<bool> JsonRead::optionalBool(const QString& key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isBool()) {
        fail();
        return std::nullopt;
    }
    return value->toBool();
}

std::optional<qint64> JsonRead::optionalInt64(const QString& key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    // isDouble() is true for every JSON number, also one held as an integer.
    if (!value->isDouble()) {
        fail();
        return std::nullopt;
    }
    // A number written without a fraction is kept as the exact 64-bit integer: taken through a
    // double, the largest values the writer writes would fall outside the range.
    if (value->toVariant().userType() == QMetaType::LongLong)
        return value->toInteger();
    const double d = value->toDouble();
    // 2^63 is exact as a double but one above the largest qint64, so it is refused, while -2^63
    // still fits. The floor test refuses 2.5, since its floor is 2.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::floor(d) != d || d >= limit || d < -limit) {
        fail();
        return std::nullopt;
    }
    return static_cast<qint64>(d);
}

std::optional<int> JsonRead::optionalInt(const QString& key)
{
    const auto value = optionalInt64(key);
    if (!value)
        return std::nullopt;
    // 3000000000 passes the 64-bit reader but exceeds 2147483647, so it fails here instead of
    // wrapping.
    if (*value > std::numeric_limits<int>::max() || *value < std::numeric_limits<int>::min()) {
        fail();
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

std::optional<double> JsonRead::optionalDouble(const QString& key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isDouble()) {
        fail();
        return std::nullopt;
    }
    return value->toDouble();
}

std::optional<QString> JsonRead::optionalString(const QString& key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        fail();
        return std::nullopt;
    }
    return value->toString();
}

std::optional<QJsonObject> JsonRead::optionalObject(const QString& key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isObject()) {
        fail();
        return std::nullopt;
    }
    return value->toObject();
}

bool JsonRead::requiredBool(const QString& key)
{
    const auto value = optionalBool(key);
    // A wrong type has already failed in optionalBool(); this adds the absent key and null.
    if (!value)
        fail();
    return value.value_or(false);
}

qint64 JsonRead::requiredInt64(const QString& key)
{
    const auto value = optionalInt64(key);
    if (!value)
        fail();
    return value.value_or(0);
}

QString JsonRead::requiredString(const QString& key)
{
    const auto value = optionalString(key);
    if (!value)
        fail();
    return value.value_or(QString());
}
