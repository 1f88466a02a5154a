#include "model/ReadingText.h"

#include <cmath>

namespace ReadingText {

std::optional<qint64> whole(std::optional<double> value)
{
    // A reading beyond any sensor's range is unknown rather than a wrapped number.
    if (!value || !std::isfinite(*value) || std::fabs(*value) >= 1e15)
        return std::nullopt;
    return static_cast<qint64>(std::round(*value));
}

QString temp(std::optional<double> value)
{
    const std::optional<qint64> degrees = whole(value);
    if (!degrees)
        return QStringLiteral("—");
    return QString::number(*degrees) + QStringLiteral("℃");
}

} // namespace ReadingText
