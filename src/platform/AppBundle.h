#pragma once

#include <QString>

// The application folder (Tavrel.app). The program finds everything relative to its own executable,
// so the folder can live in the build tree, in ~/Applications or in /opt.
namespace AppBundle {

// The folder that holds Contents/, without a trailing slash.
QString path();
QString resourcesPath();   // path() + "/Contents/Resources"
QString executablesPath(); // path() + "/Contents/MacOS"

// Programs that do not run inside the folder (tests) name it here.
void setPathForTesting(const QString& bundlePath);

} // namespace AppBundle
