#pragma once

#include <QString>

#include <optional>

// Readings as the screens and charts show them.
namespace ReadingText {

// The value rounded half away from zero; none when absent, not finite or too large for a count.
std::optional<qint64> whole(std::optional<double> value);
// "—" when there is no whole number; else the whole degrees followed by "℃".
QString temp(std::optional<double> value);

} // namespace ReadingText
