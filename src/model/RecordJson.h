#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// The texts of identifiers and times in the presets and history files.
namespace RecordJson {

// Upper-case hexadecimal with hyphens, no braces.
QString uuidText(const QUuid& id);
// The 36-character hyphenated form in either case; anything else (braces too) is none.
std::optional<QUuid> uuidFrom(const QString& text);

// ISO 8601 in UTC with whole seconds: 2026-03-01T08:30:00Z. A fraction is cut off, not rounded; a
// date before the year 1 or after 9999 (in UTC) is written as the first or last second of that range.
QString dateText(const QDateTime& date);
// "Z" or a "+hh:mm" offset; a fraction of a second, or a date or time that does not exist, is none.
std::optional<QDateTime> dateFrom(const QString& text);

} // namespace RecordJson
