#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The string table of the current language, read once from the application folder's resources
// (<lang>.lproj/Localizable.json; the development language's table when no other fits).
namespace StringTable {

std::optional<QString> lookup(const QString& key);

// Tests replace the table; std::nullopt goes back to the one in the application folder.
void setForTesting(std::optional<QHash<QString, QString>> table);

} // namespace StringTable
