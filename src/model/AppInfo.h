#pragma once

#include <QString>

// The application's display name and version, as window titles, menus and notices show them.
namespace AppInfo {

// "CFBundleDisplayName" of the localized information list, else of Info.plist, else the built-in
// name. Read once, on first use, and kept for the process.
QString name();
// Fixed when the application is built; never read from the application folder.
QString version();

// The display name as the application folder at `bundlePath` gives it, read now.
QString nameInBundle(const QString& bundlePath);

} // namespace AppInfo
