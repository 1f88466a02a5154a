#pragma once

#include <QString>

// Locations in the configuration folder, computed on every call so the test switches act at once.
// Folder paths end with "/".
namespace Paths {

QString configDir();
QString configFile();     // "config"
QString appConfigFile();  // "app-config"
QString lockFile();       // "current"
QString lidReleaseFile(); // "lid-release"

} // namespace Paths
