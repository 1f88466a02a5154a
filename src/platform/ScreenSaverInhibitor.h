#pragma once

#include <QString>

#include <memory>
#include <optional>

class QDBusConnection;
class OrgFreedesktopScreenSaverInterface;

// The session's screen saver (org.freedesktop.ScreenSaver): an inhibit keeps the display from
// blanking until it is given back by its cookie, or until we leave the bus.
class ScreenSaverInhibitor {
public:
    struct Result {
        std::optional<quint32> cookie; // absent when nothing is held
        int code = 0;                  // 0, or the negated QDBusError type of a refusal

        bool ok() const { return code == 0; }
    };

    explicit ScreenSaverInhibitor(const QDBusConnection& sessionBus);
    ~ScreenSaverInhibitor();

    // A session without a screen saver service holds nothing and is no failure: logind's idle
    // lock does the work there. Blocks for the answer.
    Result inhibit(const QString& application, const QString& reason);
    void release(quint32 cookie);

private:
    std::unique_ptr<OrgFreedesktopScreenSaverInterface> m_screenSaver;
};
