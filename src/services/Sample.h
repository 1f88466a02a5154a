#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>

#include <optional>

// One reading of a run, as drawn in its charts and kept in its sample file.
struct Sample {
    QDateTime t;                // the tick that took it
    std::optional<double> chip; // degrees Celsius
    std::optional<double> ssd;
    std::optional<double> bat;
    std::optional<qint64> pct; // battery percent; a file may hold any whole number
    std::optional<double> cpu; // percent
    bool closed = false;       // the lid was closed at that tick

    bool operator==(const Sample&) const = default;

    // "t" as seconds since 1970; absent values are left out.
    QJsonObject toJson() const;
    // "t" as written: within the seconds that the reader turns back into a date, the nearest end for
    // a clock beyond them.
    static double storedSeconds(const QDateTime& t);
    // "t" and "closed" are required; a value of the wrong type fails the whole sample.
    static std::optional<Sample> fromJson(const QJsonObject& object);
};

Q_DECLARE_METATYPE(Sample)
