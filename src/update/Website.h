#pragma once

#include <QString>
#include <QUrl>

// The maker's website: the update feed, the download page and the help pages live there.
namespace Website {

QString host(); // set when the application is built
// https://<host><path>; `path` starts with "/".
QUrl url(const QString& path);

inline constexpr const char* feedPath = "/apps/tavrel/version.json";
inline constexpr const char* productPath = "/apps/tavrel/";

} // namespace Website
