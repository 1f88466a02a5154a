/*
 * Builds the table of fixed run lengths once and answers two lookups by walking it: by a row's own
 * key, and by the digit that the "config" file uses for it. The two numberings differ, so a stored
 * command digit must go through fromCommandKey before it can serve as a key.
 */
#include "model/DurationOption.h"

#include "model/L.h"

const QString DurationOption::defaultKey = QStringLiteral("2");

const QList<DurationOption>& DurationOption::all()
{
    // The units are looked up when all() is first called and stay as they were then. The list is
    // never changed afterwards, so pointers from byKey stay valid.
    static const QList<DurationOption> rows = [] {
        const QString minutes = L(QStringLiteral("分"));
        const QString hours = L(QStringLiteral("時間（単位）"));
        auto row = [](const char* key, int seconds, const char* num, const QString& unit, const char* command) {
            return DurationOption{QString::fromLatin1(key), seconds, QString::fromLatin1(num), unit,
                                  command ? std::optional(QString::fromLatin1(command)) : std::nullopt};
        };
        return QList<DurationOption>{
            row("1", 1800, "30", minutes, "2"),    row("2", 3600, "60", minutes, "4"),
            row("3", 5400, "90", minutes, "5"),    row("4", 7200, "2", hours, "6"),
            row("5", 10800, "3", hours, "7"),      row("6", 14400, "4", hours, "8"),
            row("7", 28800, "8", hours, "9"),      row("8", 43200, "12", hours, nullptr),
            row("9", 86400, "24", hours, nullptr),
        };
    }();
    return rows;
}

std::optional<QString> DurationOption::fromCommandKey(const QString& text)
{
    // Answered before the search, since a row without commandKey can never match there. Otherwise
    // "4" finds the 3600-second row and gives "2".
    if (text == QStringLiteral("0"))
        return QStringLiteral("8");
    for (const DurationOption& option : all()) {
        if (option.commandKey && *option.commandKey == text)
            return option.key;
    }
    return std::nullopt;
}

const DurationOption* DurationOption::byKey(const QString& key)
{
    for (const DurationOption& option : all()) {
        if (option.key == key)
            return &option;
    }
    return nullptr;
}
