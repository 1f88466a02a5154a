/*
 * Reads and sets panel brightness as a fraction of the backlight's own range, addressed by a
 * hashed identifier. displayId makes the identifier from a backlight or screen name, and get and
 * set find the device again through deviceOf. An identifier made from a screen finds no device, so
 * get returns nothing and set false. No table is kept; the devices are listed anew on each lookup.
 */
#include "engine/Brightness.h"

#include "platform/Backlight.h"
#include "platform/ScreenSource.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// FNV-1a: the same text gives the same identifier at every launch.
quint32 stableId(const QString& text)
{
    quint32 hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        // Without the cast, bytes above 127 would be sign-extended where char is signed, and the
        // hash would depend on the platform.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    return hash;
}

quint32 backlightId(const QString& device)
{
    return stableId(QStringLiteral("backlight:") + device);
}

} // namespace

std::optional<QString> Brightness::deviceOf(quint32 display) const
{
    // A hash cannot be turned back into a name, so each device is hashed and compared.
    for (const QString& device : m_backlight.devices()) {
        if (backlightId(device) == display)
            return device;
    }
    return std::nullopt;
}

quint32 Brightness::displayId(const QScreen& screen) const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screen.name().isEmpty()) // only ever covered, so its place in the list is enough
        return stableId(QStringLiteral("screen#") + QString::number(screens.indexOf(&screen)));
    if (!ScreenSource::isBuiltIn(screen.name()))
        return stableId(QStringLiteral("screen:") + screen.name());
    qsizetype builtInBefore = 0;
    for (const QScreen* other : screens) {
        if (other == &screen)
            break;
        if (ScreenSource::isBuiltIn(other->name()))
            ++builtInBefore;
    }
    const QStringList devices = m_backlight.devices();
    // The second built-in screen has builtInBefore 1 and takes the device at index 1; with only
    // one device it falls through to a screen identifier.
    if (builtInBefore < devices.size())
        return backlightId(devices.at(builtInBefore));
    return stableId(QStringLiteral("screen:") + screen.name());
}

std::optional<float> Brightness::get(quint32 display) const
{
    const std::optional<QString> device = deviceOf(display);
    if (!device)
        return std::nullopt;
    const std::optional<BacklightLevel> level = m_backlight.level(*device);
    // A maximum of 0 would make the division below meaningless.
    if (!level || level->maxBrightness <= 0 || level->brightness < 0)
        return std::nullopt;
    return static_cast<float>(static_cast<double>(level->brightness) / static_cast<double>(level->maxBrightness));
}

bool Brightness::set(quint32 display, float value) const
{
    // clamp lets a NaN through, and llround has no defined result for it.
    if (!std::isfinite(value))
        return false;
    const std::optional<QString> device = deviceOf(display);
    if (!device)
        return false;
    const std::optional<BacklightLevel> level = m_backlight.level(*device);
    if (!level)
        return false;
    const double clamped = std::clamp(static_cast<double>(value), 0.0, 1.0);
    // With a maximum of 400, 0.5 gives 200. With a maximum of 100, 0.001 rounds to 0 and is raised
    // to 1 below, while exactly 0 stays 0.
    qint64 steps = std::llround(clamped * static_cast<double>(level->maxBrightness));
    // A dimmed panel stays lit: on many panels the lowest step turns the backlight off.
    if (clamped > 0 && steps == 0)
        steps = 1;
    return m_backlight.setBrightness(*device, steps);
}
