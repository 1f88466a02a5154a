#include "update/UpdateVersion.h"

#include <QVersionNumber>

#include <optional>

namespace {

// Trailing zeros dropped, so that "1.2" and "1.2.0" are the same version.
std::optional<QVersionNumber> parse(const QString& text)
{
    const QVersionNumber v = QVersionNumber::fromString(text.trimmed());
    if (v.isNull())
        return std::nullopt;
    return v.normalized();
}

} // namespace

namespace UpdateVersion {

bool isNewer(const QString& candidate, const QString& current)
{
    const std::optional<QVersionNumber> a = parse(candidate);
    const std::optional<QVersionNumber> b = parse(current);
    return a && b && QVersionNumber::compare(*a, *b) > 0;
}

} // namespace UpdateVersion
