/*
 * Darkens the screens after a time without input and brings them back at the next input. update
 * dims once, writes the old brightness values to a file and starts a short timer that watches the
 * idle time; restore, called by that timer or from outside, undoes everything and deletes the
 * file. m_saved holds the values to put back and m_overlays the windows over the screens that were
 * not lowered themselves. restoreLeftover reads the same file at launch.
 */
#include "engine/IdleDimmer.h"

#include "engine/Brightness.h"
#include "engine/DimOverlay.h"
#include "model/ConfigFiles.h"
#include "model/ConfigStore.h"
#include "model/Paths.h"
#include "platform/IdleSource.h"
#include "platform/SystemLog.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

QString brightnessFile()
{
    return Paths::configDir() + QStringLiteral("dim-restore");
}

// The shortest text that reads back as the same 32-bit float, with ".0" on whole numbers.
QString floatText(float value)
{
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return QString::number(static_cast<double>(value));
    QString text = QString::fromLatin1(buffer, end - buffer);
    // A value of 1 is written as 1.0, while 0.65 and 1e-05 stay as they are.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

float clampedUnit(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

IdleDimmer::IdleDimmer(IdleSource& idle, Backlight& backlight) : m_idle(idle), m_brightness(backlight) {}

IdleDimmer::~IdleDimmer() = default;

QList<QWindow*> IdleDimmer::overlays() const
{
    QList<QWindow*> windows;
    for (const auto& overlay : m_overlays)
        windows << overlay.get();
    return windows;
}

double IdleDimmer::idleSeconds() const
{
    // An unreadable time counts as 0, which is below any positive m_idleAtDim: if reading fails
    // while dimmed, the timer brings the screens back and does not leave them dark.
    return m_idle.seconds().value_or(0.0);
}

bool IdleDimmer::update(double threshold)
{
    if (m_isDimmed)
        return true;
    const std::optional<double> idle = m_idle.seconds();
    if (!idle)
        return false;
    // True here means only that the idle time could be read; nothing has been dimmed.
    if (*idle < threshold)
        return true;
    m_isDimmed = true;
    m_idleAtDim = *idle;
    for (QScreen* screen : QGuiApplication::screens())
        dimScreen(*screen);
    // Follows the loop, since it writes what dimScreen has put into m_saved.
    writeBrightnessFile();
    startWakeWatch();
    return true;
}

void IdleDimmer::dimScreen(QScreen& screen)
{
    const quint32 display = m_brightness.displayId(screen);
    // Two screens on one backlight: the second must not save the already lowered value.
    if (!m_saved.contains(display)) {
        const std::optional<float> before = m_brightness.get(display);
        // A brightness of 0.8 becomes 0.24 and 0.8 is saved. A panel that cannot be read, stands
        // at 0 or does not take the new value is not saved and gets a window.
        if (before && *before > 0 && m_brightness.set(display, std::min(*before * static_cast<float>(level), 1.0f))) {
            m_saved.insert(display, *before);
            return;
        }
    }
    cover(screen);
}

void IdleDimmer::cover(QScreen& screen)
{
    m_overlays.push_back(std::make_unique<DimOverlay>(screen, overlayOpacity));
}

void IdleDimmer::writeBrightnessFile()
{
    // With windows alone there is nothing to write: they vanish with the process, while a lowered
    // backlight may not.
    if (m_saved.isEmpty())
        return;
    QString text;
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
        text += QString::number(it.key()) + QLatin1Char('=') + floatText(it.value()) + QLatin1Char('\n');
    ConfigFiles::WriteResult result = ConfigFiles::ensureConfigDir();
    if (result)
        result = ConfigFiles::writeAtomically(brightnessFile(), text.toUtf8());
    if (!result)
        SystemLog::write(QStringLiteral("Tavrel: 元の明るさを書き残せませんでした: ") + result.error);
}

void IdleDimmer::startWakeWatch()
{
    m_watchTimer = std::make_unique<QTimer>();
    m_watchTimer->setInterval(wakeWatchMs);
    // Dimmed at 300 seconds idle, a check at 300.15 changes nothing; after a key press the time is
    // near 0 and the screens return.
    QObject::connect(m_watchTimer.get(), &QTimer::timeout, m_watchTimer.get(), [this] {
        // Input since the dimming makes the idle time start again from 0.
        if (idleSeconds() < m_idleAtDim)
            restore();
    });
    m_watchTimer->start();
}

void IdleDimmer::restore()
{
    // Stopped, and deleted once the firing that may have called us has returned.
    if (m_watchTimer) {
        m_watchTimer->stop();
        m_watchTimer.release()->deleteLater();
    }
    if (!m_isDimmed)
        return;
    m_isDimmed = false;
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
        m_brightness.set(it.key(), clampedUnit(it.value()));
    m_saved.clear();
    for (const auto& overlay : m_overlays)
        overlay->hide();
    m_overlays.clear();
    // Removed last, so that a crash during the restore still leaves the values for the next
    // launch.
    QFile::remove(brightnessFile());
}

void IdleDimmer::restoreLeftover(Backlight& backlight)
{
    const Brightness brightness(backlight);
    const std::optional<QString> text = ConfigFiles::readSmallUtf8(brightnessFile());
    if (!text)
        return;
    const ConfigStore::KeyValues entries = ConfigStore::parse(*text);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        bool keyOk = false;
        bool valueOk = false;
        const uint display = it.key().toUInt(&keyOk, 10);
        const float value = it.value().toFloat(&valueOk);
        // A stored brightness of 0 or less would leave the panel dark: skipped.
        if (!keyOk || !valueOk || !std::isfinite(value) || value <= 0)
            continue;
        brightness.set(display, clampedUnit(value));
    }
    // Goes even when entries were skipped or could not be set, so a leftover is tried only once.
    QFile::remove(brightnessFile());
}
