#pragma once

#include <QList>
#include <QString>

#include <optional>

// One of the nine fixed run lengths of the setup screen.
struct DurationOption {
    QString key; // "1" ... "9"
    int seconds = 0;
    QString num;                       // "30", "2" ...
    QString unit;                      // already looked up
    std::optional<QString> commandKey; // numbers the last fixed duration in the "config" file

    QString label() const { return num + QStringLiteral(" ") + unit; }

    static const QList<DurationOption>& all();
    static const QString defaultKey; // "2", sixty minutes
    // "0" is the 12-hour row, which has no digit of its own; "1" and "3" name no row.
    static std::optional<QString> fromCommandKey(const QString& text);
    static const DurationOption* byKey(const QString& key);
};

// The values of AppModel's choice besides the duration keys.
namespace OtherChoice {
inline const QString until = QStringLiteral("t");
inline const QString custom = QStringLiteral("i");
inline const QString watch = QStringLiteral("w");
inline const QString infinite = QStringLiteral("n");
} // namespace OtherChoice
