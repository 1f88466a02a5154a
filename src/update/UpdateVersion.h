#pragma once

#include <QString>

namespace UpdateVersion {

// Dotted version numbers compared piece by piece ("1.10" is newer than "1.9"; "1.2" equals
// "1.2.0"). A text without a leading number is never newer, and nothing is newer than it.
bool isNewer(const QString& candidate, const QString& current);

} // namespace UpdateVersion
