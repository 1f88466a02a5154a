#pragma once

#include <QString>

// The comparison of versions that the whole update road uses.
namespace UpdateVersion {

// "1.10" is newer than "1.9", "1.2.0" is not newer than "1.2"; a piece that is not a plain signed
// whole number reads 0 ("1.3a" is 1.0). Any thread.
bool isNewer(const QString& a, const QString& than);

} // namespace UpdateVersion
