/*
 * Counts down in seconds and then runs the chosen end action as a command. m_countdown holds a
 * value while the countdown is on, and m_timer drives step once a second until it is reset. cancel
 * stops it and normally raises m_cancelled, which begin and reset lower again. Each change is
 * published, so observers can follow the state.
 */
#include "engine/EndActionCountdown.h"

#include "engine/PublishValue.h"
#include "model/Settings.h"
#include "platform/SystemLog.h"

#include <QPointer>

namespace {

// The end action's one argument; none for "none".
std::optional<QString> pmsetWord(ThenAction action)
{
    switch (action) {
    case ThenAction::sleep:
        return QStringLiteral("sleepnow");
    case ThenAction::display:
        return QStringLiteral("displaysleepnow");
    case ThenAction::none:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

EndActionCountdown::EndActionCountdown(Seams seams, QObject* parent) : QObject(parent), m_seams(std::move(seams)) {}

void EndActionCountdown::begin()
{
    publishValue(this, m_cancelled, false, &EndActionCountdown::cancelledChanged);
    publishValue(this, m_countdown, std::optional(seconds), &EndActionCountdown::countdownChanged);
    // The QPointer turns a tick that arrives after this object is gone into a no-op.
    m_timer = m_seams.timers.start(std::chrono::seconds(1), [self = QPointer(this)] {
        if (self)
            self->step();
    });
}

void EndActionCountdown::step()
{
    if (!m_countdown) {
        m_timer.reset();
        return;
    }
    // From 3, two ticks publish 2 and 1; the third clears the countdown and runs the action, so 0
    // is never shown.
    if (*m_countdown > 1) {
        publishValue(this, m_countdown, std::optional(*m_countdown - 1), &EndActionCountdown::countdownChanged);
        return;
    }
    m_timer.reset();
    publishValue(this, m_countdown, std::optional<int>(), &EndActionCountdown::countdownChanged);
    runAction();
}

// The settings are read again now: a change during the countdown counts, and "none" runs nothing.
void EndActionCountdown::runAction()
{
    // A held action is dropped, not postponed: the timer has already been reset.
    if (m_seams.held())
        return;
    const auto word = pmsetWord(m_seams.settings.thenAction);
    if (!word)
        return;
    const CommandResult result = m_seams.run(m_seams.program, {*word});
    if (result.status != 0)
        SystemLog::write(QStringLiteral("Tavrel: pmset ") + *word + QStringLiteral(" に失敗しました: ") +
                         result.stderrText);
}

void EndActionCountdown::cancel(bool silently)
{
    // Without a countdown nothing is marked as cancelled, so a late cancel cannot claim to have
    // stopped an action that already ran.
    if (!m_countdown)
        return;
    m_timer.reset();
    publishValue(this, m_countdown, std::optional<int>(), &EndActionCountdown::countdownChanged);
    if (!silently)
        publishValue(this, m_cancelled, true, &EndActionCountdown::cancelledChanged);
}

void EndActionCountdown::reset()
{
    // Silent, so that observers do not see m_cancelled go up just before it is lowered.
    cancel(true);
    publishValue(this, m_cancelled, false, &EndActionCountdown::cancelledChanged);
}

// No timer is started, so the number shown stands still.
void EndActionCountdown::snapshotSet(std::optional<int> countdown)
{
    publishValue(this, m_countdown, countdown, &EndActionCountdown::countdownChanged);
}
