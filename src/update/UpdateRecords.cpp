#include "update/UpdateRecords.h"

#include "update/UpdateVersion.h"

#include <QFileInfo>

#include <optional>

namespace {

std::optional<QString> skippedVersion()
{
    const QVariant value = UserDefaults::open()->value(QLatin1String(UserDefaults::Key::skippedVersion));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

namespace UpdateRecords {

void skip(const QString& version)
{
    const std::unique_ptr<QSettings> defaults = UserDefaults::open();
    const QString key = QLatin1String(UserDefaults::Key::skippedVersion);
    defaults->setValue(key, version);
    defaults->sync();
    // A feed's version so long that the defaults grew past what is read again is not kept: the next
    // start would set every default aside with it.
    if (QFileInfo(defaults->fileName()).size() <= UserDefaults::sizeLimit)
        return;
    defaults->remove(key);
    defaults->sync();
}

bool isSkipped(const QString& version)
{
    const std::optional<QString> skipped = skippedVersion();
    return skipped && !UpdateVersion::isNewer(version, *skipped);
}

bool autoInstall()
{
    return UserDefaults::open()->value(QLatin1String(autoInstallKey), false).toBool();
}

void setAutoInstall(bool on)
{
    UserDefaults::open()->setValue(QLatin1String(autoInstallKey), on);
}

void clearRecords()
{
    const std::unique_ptr<QSettings> defaults = UserDefaults::open();
    for (const char* key : {UserDefaults::Key::skippedVersion, UserDefaults::Key::autoInstall,
                            UserDefaults::Key::snoozedVersion, UserDefaults::Key::snoozedUntil})
        defaults->remove(QLatin1String(key));
}

} // namespace UpdateRecords
