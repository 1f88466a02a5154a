/*
 * Lists backlight devices and their levels from sysfs, and changes brightness through a logind
 * session call. devices and setBrightness both go through level, so a device without a usable
 * level is neither listed nor set. Levels are in the driver's own units, from 0 to the device's
 * maximum. sysfs is read afresh on each call; setBrightness also blocks for logind's reply, up to
 * 2000 ms.
 */
#include "platform/SysfsBacklight.h"

#include "platform/SysfsFile.h"

#include "dbus_login1session.h"

#include <QDir>

#include <algorithm>

namespace {

constexpr int timeoutMs = 2000;

// Lower ranks come first in devices; an unknown or unreadable type ranks last but is still listed.
int kindRank(const QByteArray& type)
{
    if (type == "firmware")
        return 0;
    if (type == "platform")
        return 1;
    if (type == "raw")
        return 2;
    return 3;
}

} // namespace

SysfsBacklight::SysfsBacklight() : SysfsBacklight(QStringLiteral("/sys/class/backlight"), QDBusConnection::systemBus())
{
}

SysfsBacklight::SysfsBacklight(QString root, const QDBusConnection& systemBus)
    : m_root(std::move(root)),
      m_session(std::make_unique<OrgFreedesktopLogin1SessionInterface>(
          QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1/session/auto"), systemBus))
{
    m_session->setTimeout(timeoutMs);
}

SysfsBacklight::~SysfsBacklight() = default;

QStringList SysfsBacklight::devices()
{
    struct Device {
        int rank;
        QString name;
    };
    QList<Device> found;
    const QDir root(m_root);
    // The entries are links into the device tree.
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!level(name))
            continue;
        const QByteArray type = SysfsFile::text(root.filePath(name) + QStringLiteral("/type")).value_or(QByteArray());
        found << Device{kindRank(type), name};
    }
    // Stable, so the name order from entryList survives within a rank: raw a, firmware b, firmware
    // c becomes b, c, a.
    std::stable_sort(found.begin(), found.end(), [](const Device& a, const Device& b) { return a.rank < b.rank; });
    QStringList names;
    for (const Device& device : found)
        names << device.name;
    return names;
}

std::optional<BacklightLevel> SysfsBacklight::level(const QString& device)
{
    // The name becomes part of a path, so one that would lead out of the root, such as "..", is
    // refused.
    if (device.isEmpty() || device.contains(QLatin1Char('/')) || device.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const QString folder = m_root + QLatin1Char('/') + device + QLatin1Char('/');
    const std::optional<qint64> brightness = SysfsFile::integer(folder + QStringLiteral("brightness"));
    const std::optional<qint64> maximum = SysfsFile::integer(folder + QStringLiteral("max_brightness"));
    if (!brightness || !maximum || *maximum <= 0 || *brightness < 0)
        return std::nullopt;
    return BacklightLevel{std::min(*brightness, *maximum), *maximum};
}

bool SysfsBacklight::setBrightness(const QString& device, qint64 brightness)
{
    const std::optional<BacklightLevel> current = level(device);
    if (!current)
        return false;
    // With a maximum of 255, 300 becomes 255 and -5 becomes 0. Clamping comes before the cast,
    // which would turn a negative value into a huge one.
    const auto value = static_cast<uint>(std::clamp<qint64>(brightness, 0, current->maxBrightness));
    QDBusPendingReply<> reply = m_session->SetBrightness(QStringLiteral("backlight"), device, value);
    reply.waitForFinished();
    return !reply.isError();
}
