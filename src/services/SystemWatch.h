#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class PowerSource;
class ScreenSource;

// The four facts the run conditions and the lid-closed mode depend on: adapter or battery, the
// battery's charge, an external display, the lid. Refreshed from the power source's and the
// screens' change signals; onChange is called whenever one of them changed. Main thread only.
class SystemWatch : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool onAC READ onAC NOTIFY onACChanged)
    Q_PROPERTY(std::optional<int> batteryPercent READ batteryPercent NOTIFY batteryPercentChanged)
    Q_PROPERTY(bool hasExternalDisplay READ hasExternalDisplay NOTIFY hasExternalDisplayChanged)
    Q_PROPERTY(bool lidClosed READ lidClosed NOTIFY lidClosedChanged)
    Q_PROPERTY(bool inClamshell READ inClamshell NOTIFY inClamshellChanged)
    Q_PROPERTY(bool lidBlockedByBattery READ lidBlockedByBattery NOTIFY lidBlockedByBatteryChanged)
public:
    using LidReader = std::function<bool()>;

    // Reads both at once; onChange is not set yet then.
    SystemWatch(PowerSource& power, ScreenSource& screens, LidReader lid, QObject* parent = nullptr);

    // The system's watch, made by the shell (SystemObjects); for the shell and the modes above it.
    static SystemWatch& shared();
    static void setShared(SystemWatch* watch); // not owned; nullptr goes back to the system's

    static QString lidBlockedMessage();

    bool onAC() const { return m_onAC; }
    std::optional<int> batteryPercent() const { return m_batteryPercent; }
    bool hasExternalDisplay() const { return m_hasExternalDisplay; }
    bool lidClosed() const { return m_lidClosed; }
    // Running closed on an external display.
    bool inClamshell() const { return m_lidClosed && m_hasExternalDisplay; }
    // While true the lid-closed mode may not be switched on.
    bool lidBlockedByBattery() const;

    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

    void refreshPower();
    void refreshDisplays();
    // With a test sensors file: both refreshes, and true; otherwise nothing.
    bool refreshIfTesting();
    // The run loop's regular look: both refreshes with a test sensors file, else the lid only (a
    // lid sensor that cannot tell its changes is asked here; the screens tell theirs).
    void refreshForChecks();

Q_SIGNALS:
    void onACChanged();
    void batteryPercentChanged();
    void hasExternalDisplayChanged();
    void lidClosedChanged();
    void inClamshellChanged();
    void lidBlockedByBatteryChanged();

private:
    void readScreens();
    void refreshDisplaysFromSources();
    void publishPower(bool onAC, std::optional<int> percent);
    void publishDisplays(bool external, bool lidClosed);
    void changed(bool clamshellBefore, bool blockedBefore);

    PowerSource& m_power;
    ScreenSource& m_screens;
    LidReader m_lid;
    bool m_onAC = true;
    std::optional<int> m_batteryPercent;
    bool m_hasExternalDisplay = false;
    bool m_screensExternal = false; // the screens' part, read when they change
    bool m_lidClosed = false;
    std::function<void()> m_onChange;
};
