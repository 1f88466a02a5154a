#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// The top-level values of an application folder's property list (Contents/Info.plist). Strings are
// kept as QString; any other value is kept as a non-string marker, so "present but not a string"
// can be told from "missing".
namespace InfoPlist {

using Values = QHash<QString, QVariant>;

// Empty when the file is missing or is not a property list with a dictionary at its top.
Values read(const QString& path);
// The string value of `key`, or an empty string when it is missing or not a string.
QString string(const Values& values, const QString& key);

// The running application folder's list, read on each call.
Values main();

} // namespace InfoPlist
