#pragma once

#include "model/Choices.h"
#include "model/RawValue.h"
#include "model/RunConditions.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// What a run does, so that a preset or a history entry can start it again exactly as it was set up.
struct RunSpec {
    enum class Kind { duration, until, custom, watch, infinite };

    Kind kind = Kind::duration;
    std::optional<QString> durationKey;  // a DurationOption key; kind duration
    std::optional<qint64> untilHour;     // 0 to 23; kind until
    std::optional<qint64> untilMinute;   // 0 to 59; kind until
    std::optional<qint64> customSeconds; // kind custom
    std::optional<QString> appBundleID;  // the watched application; kind watch
    std::optional<QString> appName;      // its name as shown; kind watch
    bool preventDisplay = true;
    QString thenAction = QStringLiteral("none"); // a ThenAction word, kept as text
    bool lid = false;
    std::optional<RunConditions> conditions;
    std::optional<qint64> dimMinutes; // none: no dimming

    bool operator==(const RunSpec&) const = default;

    DisplayChoice display() const;
    // Dim keeps the present minutes (5 when there are none); on and off drop them.
    void setDisplay(DisplayChoice choice);
    qint64 dimMinutesValue() const;
    // Changes the minutes only while there are some (the display choice is dim).
    void setDimMinutesValue(qint64 minutes);

    // Every value that is present lies within its range, and a run of it started at `now` ends at a
    // time the clock can hold. A file may hold anything; a spec that is not in range never starts.
    bool isInRange(const QDateTime& now) const;

    QString timeLabel() const;
    QString summary() const;

    QJsonObject toJson() const;
    // nullopt when a required key is missing, a value has the wrong type or the kind is unknown.
    static std::optional<RunSpec> fromJson(const QJsonObject& object);
};

template <> struct RawValues<RunSpec::Kind> {
    static constexpr std::array table{
        std::pair{RunSpec::Kind::duration, "duration"}, std::pair{RunSpec::Kind::until, "until"},
        std::pair{RunSpec::Kind::custom, "custom"}, std::pair{RunSpec::Kind::watch, "watch"},
        std::pair{RunSpec::Kind::infinite, "infinite"}};
};
