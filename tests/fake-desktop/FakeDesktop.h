#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// C++ side of the fake desktop (tests/fake-desktop/fake-desktop): the private buses, the mocks'
// helper methods and their state, for tests built with tavrel_dbus_test.
namespace FakeDesktop {

enum class Bus { system, session };

// True inside the runner: the private buses are set and nothing reaches the real machine.
bool active();
QDBusConnection connection(Bus bus);

// A method of org.freedesktop.DBus.Mock on one of the mocks' objects.
QDBusMessage mockCall(Bus bus, const QString& service, const QString& path, const QString& method,
                      const QVariantList& args = {});
// org.freedesktop.DBus.Properties.Set on a mock; it sends PropertiesChanged.
bool setProperty(Bus bus, const QString& service, const QString& path, const QString& interface, const QString& name,
                 const QVariant& value);

// Runs the event loop until the condition holds; false after timeoutMs. Use it in place of
// QTRY_*, whose failures Google Test never sees.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// Waits (generously) until the name has an owner, or has none.
bool waitForName(Bus bus, const QString& name, bool owned, int timeoutMs = 30000);
std::optional<uint> ownerPid(Bus bus, const QString& name);

// Stops the mock that owns the name, as a service that goes away.
bool stopService(Bus bus, const QString& name);

// A mock started by the test from a template of tests/fake-desktop/templates; stopped with it.
class StartedMock {
public:
    // templateName is the file name without ".py", name the bus name it takes; null when it did
    // not take it in time.
    static std::unique_ptr<StartedMock> start(const QString& templateName, Bus bus, const QString& name);
    ~StartedMock();

private:
    QProcess m_process;
};

// One entry of logind's ListInhibitors.
struct Inhibitor {
    QString what;
    QString who;
    QString why;
    QString mode;
    uint uid = 0;
    uint pid = 0;
};
QList<Inhibitor> logindInhibitors();

// One entry of the ScreenSaver mock's ListInhibits.
struct ScreenSaverInhibit {
    uint cookie = 0;
    QString application;
    QString reason;
    uint pid = 0;
};
QList<ScreenSaverInhibit> screenSaverInhibits();

inline const QString logind = QStringLiteral("org.freedesktop.login1");
inline const QString logindPath = QStringLiteral("/org/freedesktop/login1");
inline const QString upower = QStringLiteral("org.freedesktop.UPower");
inline const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");
inline const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
inline const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
inline const QString mutterIdle = QStringLiteral("org.gnome.Mutter.IdleMonitor");
inline const QString mutterIdlePath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
inline const QString notifications = QStringLiteral("org.freedesktop.Notifications");
inline const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace FakeDesktop

// Outside the runner a D-Bus test would reach the machine's real services: it is skipped instead.
#define TAVREL_REQUIRE_FAKE_DESKTOP()                                                                                  \
    do {                                                                                                               \
        if (!FakeDesktop::active())                                                                                    \
            GTEST_SKIP() << "needs the fake desktop: tests/fake-desktop/fake-desktop -- <test>";                       \
    } while (false)
