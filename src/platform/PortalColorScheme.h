#pragma once

#include "platform/ColorSchemeSource.h"

#include <QDBusConnection>
#include <QDBusMessage>

class QDBusPendingCall;

// The colour scheme of xdg-desktop-portal's Settings interface (org.freedesktop.appearance
// color-scheme) on the session bus: dark only while it says 1 (prefer dark). The value is read
// without waiting, read again whenever the portal's name gets a new owner, and followed through
// SettingChanged from that owner alone. No portal, an error or an unknown value count as light.
class PortalColorScheme : public ColorSchemeSource {
    Q_OBJECT
public:
    explicit PortalColorScheme(QObject* parent = nullptr); // the session bus
    explicit PortalColorScheme(QDBusConnection sessionBus, QObject* parent = nullptr);

    bool prefersDark() const override { return m_dark; }

    // Whether a value of the portal means dark: a uint32 of 1, inside any number of variants
    // (older portals wrap Read's answer in one more).
    static bool isDark(const QVariant& value);

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage& signal);

private:
    void read();
    void readFinished(const QDBusPendingCall& call, quint64 generation);
    void set(bool dark);

    QDBusConnection m_bus;
    bool m_dark = false;
    quint64 m_generation = 0; // only the latest read counts
    bool m_logged = false;
};
