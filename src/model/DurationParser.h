#pragma once

#include <QString>

#include <optional>

// Reads a typed run length: "90" (minutes), "1h30m", "1時間30分", "無制限" ...
namespace DurationParser {

// Seconds; 0 means a run without end; nullopt means the text cannot be read.
std::optional<qint64> parse(const QString& text);

} // namespace DurationParser
