/*
 * Reads the version from Info.plist on each call, treating a value of another type like a missing
 * one.
 */
#include "update/AppInfoForUpdate.h"

#include "model/InfoPlist.h"

namespace AppInfoForUpdate {

QString version()
{
    const QVariant value = InfoPlist::main().value(QStringLiteral("CFBundleShortVersionString"));
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("?");
}

} // namespace AppInfoForUpdate
