#pragma once

#include "engine/Brightness.h"
#include "engine/DisplayDimmer.h"

#include <QList>
#include <QMap>

#include <memory>
#include <vector>

class Backlight;
class DimOverlay;
class IdleSource;
class QScreen;
class QTimer;
class QWindow;

// Darkens every screen while the user is idle during a run that lets the display dim: a panel
// with brightness control goes to 30 % of its brightness, any other screen gets a black,
// translucent, click-through window over it. Lowered values are written to "dim-restore" while
// dimmed, so that the next launch can undo a crash. The system's dimmer of the run controller; the
// idle time and the backlights are the ones it is given. Main thread only.
class IdleDimmer : public DisplayDimmer {
public:
    static constexpr double level = 0.3;          // the brightness factor
    static constexpr double overlayOpacity = 0.7; // of the black windows
    static constexpr int wakeWatchMs = 150;

    // Both outlive the dimmer.
    IdleDimmer(IdleSource& idle, Backlight& backlight);
    ~IdleDimmer() override;
    IdleDimmer(const IdleDimmer&) = delete;
    IdleDimmer& operator=(const IdleDimmer&) = delete;

    // Dims once the user has been idle for at least threshold seconds; nothing when already dim.
    // False when the idle time cannot be read.
    bool update(double threshold) override;
    // Undoes the dimming; harmless when not dimmed.
    void restore() override;

    // At launch: sets back, through `backlight`, the brightness values a crash left in
    // "dim-restore" and deletes it.
    static void restoreLeftover(Backlight& backlight);
    // Seconds since the user's last input of any kind; 0 when it cannot be read.
    double idleSeconds() const;

    bool isDimmed() const { return m_isDimmed; }
    const QMap<quint32, float>& saved() const { return m_saved; }
    QList<QWindow*> overlays() const;
    bool isWatching() const { return m_watchTimer != nullptr; }

private:
    void dimScreen(QScreen& screen);
    void cover(QScreen& screen);
    void writeBrightnessFile();
    void startWakeWatch();

    IdleSource& m_idle;
    Brightness m_brightness;
    bool m_isDimmed = false;
    QMap<quint32, float> m_saved; // display -> brightness before dimming
    std::vector<std::unique_ptr<DimOverlay>> m_overlays;
    std::unique_ptr<QTimer> m_watchTimer;
    double m_idleAtDim = 0;
};
