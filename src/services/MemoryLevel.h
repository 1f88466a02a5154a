#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

enum class MemoryLevel { normal, warning, critical };

namespace MemoryLevels {

QString label(MemoryLevel level);
// The system's numbering: 1 normal, 2 warning, 4 critical; anything else is no level.
std::optional<MemoryLevel> fromNumber(qint64 n);

} // namespace MemoryLevels

Q_DECLARE_METATYPE(MemoryLevel)
