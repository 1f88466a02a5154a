#pragma once

#include <QList>
#include <QMap>

#include <memory>
#include <vector>

class QScreen;
class QTimer;
class DimOverlay;
class QWindow;

// Darkens every screen while the user is idle during a run that lets the display dim: a panel
// with brightness control goes to 30 % of its brightness, any other screen gets a black,
// translucent, click-through window over it. Lowered values are written to "dim-restore" while
// dimmed, so that the next launch can undo a crash. Main thread only.
class IdleDimmer {
public:
    static constexpr double level = 0.3;          // the brightness factor
    static constexpr double overlayOpacity = 0.7; // of the black windows
    static constexpr int wakeWatchMs = 150;

    IdleDimmer();
    ~IdleDimmer();
    IdleDimmer(const IdleDimmer&) = delete;
    IdleDimmer& operator=(const IdleDimmer&) = delete;

    // Dims once the user has been idle for at least threshold seconds; nothing when already dim.
    // False when the idle time cannot be read.
    bool update(double threshold);
    // Undoes the dimming; harmless when not dimmed.
    void restore();

    // At launch: sets back the brightness values a crash left in "dim-restore" and deletes it.
    static void restoreLeftover();
    // Seconds since the user's last input of any kind.
    static double idleSeconds();

    bool isDimmed() const { return m_isDimmed; }
    const QMap<quint32, float>& saved() const { return m_saved; }
    QList<QWindow*> overlays() const;
    bool isWatching() const { return m_watchTimer != nullptr; }

private:
    void dimScreen(QScreen& screen);
    void cover(QScreen& screen);
    void writeBrightnessFile();
    void startWakeWatch();

    bool m_isDimmed = false;
    QMap<quint32, float> m_saved; // display -> brightness before dimming
    std::vector<std::unique_ptr<DimOverlay>> m_overlays;
    std::unique_ptr<QTimer> m_watchTimer;
    double m_idleAtDim = 0;
};
