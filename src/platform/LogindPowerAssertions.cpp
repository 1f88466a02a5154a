/*
 * Keeps each assertion as a logind lock, plus a screen saver inhibit for the display type, under
 * an id that release takes back. create stores an entry only after every step has succeeded, so a
 * failure leaves nothing in the table. The table and the id counter are unguarded, so calls must
 * not overlap.
 */
#include "platform/LogindPowerAssertions.h"

#include "platform/LogindInhibitor.h"
#include "platform/ScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QDBusError>

#include <optional>

struct LogindPowerAssertions::Held {
    QDBusUnixFileDescriptor fd; // the lock lasts while this is open
    // Set only for the display type; release calls the screen saver only when it is there.
    std::optional<quint32> screenSaverCookie;
};

namespace {

// An unknown type takes nothing rather than a guess.
std::optional<QString> logindWhat(const QString& type)
{
    if (type == AssertionType::preventUserIdleSystemSleep || type == AssertionType::preventUserIdleDisplaySleep)
        return QStringLiteral("idle");
    if (type == AssertionType::preventSystemSleep)
        return QStringLiteral("sleep");
    return std::nullopt;
}

} // namespace

LogindPowerAssertions::LogindPowerAssertions()
    : LogindPowerAssertions(QDBusConnection::systemBus(), QDBusConnection::sessionBus())
{
}

LogindPowerAssertions::LogindPowerAssertions(const QDBusConnection& systemBus, const QDBusConnection& sessionBus)
    : m_logind(std::make_unique<LogindInhibitor>(systemBus)),
      m_screenSaver(std::make_unique<ScreenSaverInhibitor>(sessionBus))
{
}

LogindPowerAssertions::~LogindPowerAssertions() = default;

PowerAssertionService::Created LogindPowerAssertions::create(const QString& type, const QString& name)
{
    const std::optional<QString> what = logindWhat(type);
    // Refused before any bus call, in the same negated form as logind's own refusals.
    if (!what)
        return {-static_cast<int>(QDBusError::InvalidArgs), 0};
    LogindInhibitor::Lock lock = m_logind->inhibit(*what, name, type);
    if (!lock.ok())
        return {lock.code, 0};
    auto held = std::make_shared<Held>();
    // Shares the descriptor with `lock`, which ends on return; the table's copy then keeps it
    // open.
    held->fd = lock.fd;
    if (type == AssertionType::preventUserIdleDisplaySleep) {
        const ScreenSaverInhibitor::Result inhibit = m_screenSaver->inhibit(name, type);
        if (!inhibit.ok())
            return {inhibit.code, 0}; // the lock closes with `held`
        held->screenSaverCookie = inhibit.cookie;
    }
    const quint32 id = m_nextId++;
    m_held.insert(id, held);
    return {0, id};
}

void LogindPowerAssertions::release(quint32 id)
{
    // take also removes the entry, so a second release of the same id finds null and does nothing.
    const std::shared_ptr<Held> held = m_held.take(id);
    if (!held)
        return;
    if (held->screenSaverCookie)
        m_screenSaver->release(*held->screenSaverCookie);
    // Dropping the last copy of the descriptor closes it, and logind ends the lock.
}
