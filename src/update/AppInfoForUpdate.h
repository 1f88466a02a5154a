#pragma once

#include <QString>

// The running application folder's own version, read afresh from its Info.plist: what the launch
// bookkeeping compares (not the version fixed when the application was built).
namespace AppInfoForUpdate {

// "CFBundleShortVersionString" when it is a text, else "?".
QString version();

} // namespace AppInfoForUpdate
