/*
 * Translates between the memory level enum, the system's numbers and the localized words shown for
 * each level.
 */
#include "services/MemoryLevel.h"

#include "model/L.h"

namespace MemoryLevels {

QString label(MemoryLevel level)
{
    switch (level) {
    case MemoryLevel::normal:
        return L(QStringLiteral("余裕あり"));
    case MemoryLevel::warning:
        return L(QStringLiteral("注意"));
    case MemoryLevel::critical:
        return L(QStringLiteral("逼迫"));
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return {};
}

std::optional<MemoryLevel> fromNumber(qint64 n)
{
    switch (n) {
    case 1:
        return MemoryLevel::normal;
    case 2:
        return MemoryLevel::warning;
    case 4:
        return MemoryLevel::critical;
    default:
        return std::nullopt;
    }
}

} // namespace MemoryLevels
