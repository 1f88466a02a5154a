#pragma once

#include "platform/PowerAssertionService.h"

#include <QHash>

#include <memory>

class LogindInhibitor;
class QDBusConnection;
class ScreenSaverInhibitor;

// Power assertions as logind inhibitor locks (block mode, why = the assertion type): the two
// system types take "idle" and "sleep", the display type "idle" and also an inhibit of the
// session's screen saver. An id names the held descriptor (and cookie).
class LogindPowerAssertions : public PowerAssertionService {
public:
    LogindPowerAssertions(); // the machine's system and session buses
    LogindPowerAssertions(const QDBusConnection& systemBus, const QDBusConnection& sessionBus);
    ~LogindPowerAssertions() override;

    Created create(const QString& type, const QString& name) override;
    void release(quint32 id) override;

private:
    struct Held;

    std::unique_ptr<LogindInhibitor> m_logind;
    std::unique_ptr<ScreenSaverInhibitor> m_screenSaver;
    QHash<quint32, std::shared_ptr<Held>> m_held;
    quint32 m_nextId = 1;
};
