/*
 * Finds the display name by trying sources in order: a localized JSON list, then Info.plist, then
 * a built-in text. nameInBundle reads the files on each call, while name() keeps the first answer
 * for the application's own bundle. The version is a build-time macro, without which compilation
 * stops.
 */
#include "model/AppInfo.h"

#include "model/InfoPlist.h"
#include "platform/AppBundle.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#ifndef TAVREL_VERSION
#error "TAVREL_VERSION is set by the build from the project's version"
#endif

namespace {

const QString displayNameKey = QStringLiteral("CFBundleDisplayName");

// The localized information list: <lang>.lproj/InfoPlist.json of the first language that has one,
// in the order the string table uses (the user's languages, then Japanese).
QString localizedDisplayName(const QString& bundlePath)
{
    QStringList languages;
    // Only the language part counts: "en-US" becomes "en" and leads to en.lproj.
    for (const QString& ui : QLocale::system().uiLanguages())
        languages << ui.section(QLatin1Char('-'), 0, 0).toLower();
    languages << QStringLiteral("ja");
    for (const QString& lang : languages) {
        QFile file(bundlePath + QStringLiteral("/Contents/Resources/") + lang +
                   QStringLiteral(".lproj/InfoPlist.json"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonValue value = QJsonDocument::fromJson(file.readAll()).object().value(displayNameKey);
        // The first file that opens ends the search even when it holds no usable name: the empty
        // result sends nameInBundle to Info.plist, not to the next language.
        return value.isString() ? value.toString() : QString();
    }
    return {};
}

} // namespace

namespace AppInfo {

QString nameInBundle(const QString& bundlePath)
{
    const QString localized = localizedDisplayName(bundlePath);
    if (!localized.isEmpty())
        return localized;
    const QString plain =
        InfoPlist::string(InfoPlist::read(bundlePath + QStringLiteral("/Contents/Info.plist")), displayNameKey);
    if (!plain.isEmpty())
        return plain;
    return QStringLiteral("OV Tavrel");
}

QString name()
{
    static const QString cached = nameInBundle(AppBundle::path());
    return cached;
}

QString version()
{
    return QStringLiteral(TAVREL_VERSION);
}

} // namespace AppInfo
