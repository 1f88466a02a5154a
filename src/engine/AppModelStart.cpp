/*
 * Resolves the setup choice into a mode, length, label, app and end, and takes a run from there to
 * its first tick. start() resolves the choice, settles any other instance, remembers the choice
 * and hands over to the lid mode, which calls begin() directly or after a prompt. m_pendingSpec
 * carries the description of the run across that gap. setupSummary uses the same resolveChoice, so
 * the text shown and the run started follow the same rules. backToSetup and again lead out of the
 * finished phase.
 */
#include "engine/AppModel.h"

#include "engine/RunAlerts.h"
#include "model/DurationOption.h"
#include "model/DurationParser.h"
#include "model/Edition.h"
#include "model/Fmt.h"
#include "model/L.h"
#include "model/UntilTime.h"
#include "platform/SystemLog.h"
#include "services/LockFile.h"
#include "services/SystemWatch.h"

#include <QPointer>

namespace {

AppModel::Resolved infiniteRun()
{
    return {GuardMode::infinite, 0, L(QStringLiteral("無制限")), std::nullopt, std::nullopt};
}

// Fixed and typed lengths keep the elapsed end clock; resolveUntil passes wall, because its end is
// a time of day and not a length.
AppModel::Resolved timerRun(qint64 seconds, const QString& label, const QDateTime& end,
                            ActiveRun::EndClock endClock = ActiveRun::EndClock::elapsed)
{
    return {GuardMode::timer, seconds, label, std::nullopt, end, endClock};
}

} // namespace

std::optional<AppModel::Resolved> AppModel::resolveChoice(const QDateTime& at) const
{
    // For a row of 3600 seconds resolved at 14:00, the end is 15:00.
    if (const DurationOption* row = DurationOption::byKey(m_choice))
        return timerRun(row->seconds, row->label(), at.addSecs(row->seconds));
    if (m_choice == OtherChoice::until)
        return resolveUntil(at);
    if (m_choice == OtherChoice::custom)
        return resolveCustom(at);
    if (m_choice == OtherChoice::watch)
        return resolveWatch();
    if (m_choice == OtherChoice::infinite)
        return infiniteRun();
    return std::nullopt;
}

std::optional<AppModel::Resolved> AppModel::resolveUntil(const QDateTime& at) const
{
    // Only the hour and minute count, not the stored date. At 22:00 a stored 07:00 means the next
    // morning, 9 hours or 32400 seconds away.
    const QTime time = m_untilTime.toLocalTime().time();
    const auto end = UntilTime::nextDate(time.hour(), time.minute(), at);
    if (!end)
        return std::nullopt;
    const qint64 seconds = ActiveRun::secondsUp(at, *end);
    return timerRun(seconds, L(QStringLiteral("%@ まで（%@）"), Fmt::clock(*end), Fmt::jp(seconds)), *end,
                    ActiveRun::EndClock::wall);
}

std::optional<AppModel::Resolved> AppModel::resolveCustom(const QDateTime& at) const
{
    const QString text = trimmedCustomText();
    if (text.isEmpty())
        return std::nullopt;
    const auto seconds = DurationParser::parse(text);
    if (!seconds)
        return std::nullopt;
    // A typed zero asks for no limit; as a timer it would be over at once.
    if (*seconds == 0)
        return infiniteRun();
    // A length beyond what the clock can hold would end at once.
    const QDateTime end = at.addSecs(*seconds);
    if (!end.isValid())
        return std::nullopt;
    return timerRun(*seconds, Fmt::jp(*seconds), end);
}

std::optional<AppModel::Resolved> AppModel::resolveWatch() const
{
    if (!m_watchPID)
        return std::nullopt;
    const auto app = m_services.apps->byPid(*m_watchPID);
    if (!app)
        return std::nullopt;
    // Length 0 and no end date, because checkEnd ends a watch run by asking m_conditions about the
    // app. The app travels along for that purpose.
    return Resolved{GuardMode::watch, 0, AppEntry::nameOf(*app), app, std::nullopt};
}

// Only blanks and tabs: a line break in the typed text is not trimmed away.
QString AppModel::trimmedCustomText() const
{
    qsizetype from = 0;
    qsizetype to = m_customText.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // Two blanks, 90 and one blank are 5 characters: from stops at 2, to at 4, and mid takes 2
    // characters. For text of blanks alone from meets to, which keeps at() in range and gives an
    // empty result.
    while (from < to && blank(m_customText.at(from)))
        ++from;
    while (to > from && blank(m_customText.at(to - 1)))
        --to;
    return m_customText.mid(from, to - from);
}

SetupSummary AppModel::setupSummary(const QDateTime& at) const
{
    const auto resolved = resolveChoice(at);
    // The last member tells whether the choice can start. Choices without a reason of their own in
    // invalidSummary, such as an until time that does not resolve, get the general request to
    // choose.
    if (!resolved)
        return invalidSummary().value_or(SetupSummary{L(QStringLiteral("選んでください")), QString(), false});
    switch (resolved->mode) {
    case GuardMode::timer:
        return {resolved->label, L(QStringLiteral("終了予定 %@"), Fmt::clock(resolved->endDate.value_or(at))), true};
    case GuardMode::infinite:
        return {L(QStringLiteral("無制限")), L(QStringLiteral("停止するまで")), true};
    case GuardMode::watch:
        return {L(QStringLiteral("%@ が終わるまで"), resolved->label), L(QStringLiteral("終了予定はアプリ次第")), true};
    }
    return {};
}

// Why the typed-duration and watch choices cannot start.
std::optional<SetupSummary> AppModel::invalidSummary() const
{
    if (m_choice == OtherChoice::custom) {
        const QString text = trimmedCustomText();
        if (text.isEmpty())
            return SetupSummary{L(QStringLiteral("時間を入力してください")),
                                L(QStringLiteral("例: 90 = 90分 / 2h / 1h30m / 45s")), false};
        return SetupSummary{L(QStringLiteral("時間として読めません")),
                            QStringLiteral("「") + text + QStringLiteral("」"), false};
    }
    if (m_choice == OtherChoice::watch)
        return SetupSummary{L(QStringLiteral("アプリを選んでください")),
                            L(QStringLiteral("選んだアプリが終わるまで続けます")), false};
    return std::nullopt;
}

// Returns silently when the choice does not resolve; setupSummary is where the reason is shown.
void AppModel::start()
{
    if (m_phase != Phase::setup || isBusy())
        return;
    const auto resolved = resolveChoice(currentTime());
    if (!resolved)
        return;
    // Asked before anything is remembered, so that a refusal leaves the last choice and the
    // pending spec as they were.
    if (!stopOtherInstance())
        return;
    rememberChoice();
    // Can be empty although the choice resolved, for example for a watched app without a bundle
    // id. The run then starts but gets no history entry, and m_lastRunSpec keeps its earlier
    // value.
    m_pendingSpec = currentSpec();
    startWithLid(*resolved);
}

// False when the user keeps the other instance running; then nothing starts.
bool AppModel::stopOtherInstance()
{
    const auto other = lock().otherRunning();
    if (!other)
        return true;
    if (!m_services.alerts->confirmStopOther(*other))
        return false;
    // Its lock is removed only once it has gone; one that outlives the wait keeps it, and ours
    // replaces it when the run begins.
    if (!lock().stopOther(*other))
        SystemLog::write(QStringLiteral("Tavrel: 停止したほかのOVタヴレルが、10秒待っても終わりませんでした"));
    return true;
}

void AppModel::rememberChoice()
{
    const DurationOption* row = DurationOption::byKey(m_choice);
    if (!row)
        return;
    editSettings([&](Settings& s) { s.lastChoice = row->key; });
    // A row without a commandKey leaves the remembered command choice alone.
    if (row->commandKey)
        editSettings([&](Settings& s) { s.commandLastChoice = *row->commandKey; });
}

// The prompt may have taken long: an until-time end is computed anew.
AppModel::Resolved AppModel::resolvedAgain(const Resolved& fallback) const
{
    // If the choice no longer resolves, say because the watched app has gone meanwhile, the result
    // from before the prompt is used.
    return resolveChoice(currentTime()).value_or(fallback);
}

void AppModel::begin(const Resolved& resolved, bool lid)
{
    // Acquired before any run state changes, so that a failure leaves the phase at setup. The lid
    // mode may already be on by then and has to be put back here.
    if (!m_assertions.acquire(m_settings.preventDisplaySleep)) {
        if (lid)
            m_lidMode.putBackUnheld();
        m_services.alerts->info(L(QStringLiteral("始められませんでした")),
                                L(QStringLiteral("macOS にスリープさせない設定を登録できませんでした。")));
        return;
    }
    // Must come before writeLock, which reads the mode, end and label from m_run.
    resetRunState(resolved, lid);
    writeLock();
    if (m_pendingSpec) {
        RunSpec spec = *m_pendingSpec;
        // The lid state that the run really got replaces the one wished for, since the two can
        // differ after the prompt.
        spec.lid = lid;
        recordStart(spec);
        publish(m_lastRunSpec, std::optional(spec), &AppModel::lastRunSpecChanged);
    }
    m_pendingSpec.reset();
    // evaluateConditions and tickOnce both return at once in any other phase, so this has to
    // precede them.
    setPhase(Phase::running);
    m_run.startTicking([this] { tickOnce(); });
    // Checked at the start, because tickOnce alone would first look at the conditions on its fifth
    // tick. If this ends the run, the tickOnce below does nothing.
    evaluateConditions();
    tickOnce();
}

void AppModel::resetRunState(const Resolved& resolved, bool lid)
{
    // One reading serves both the start of the run and the current time, so the run begins with
    // nothing elapsed.
    const ClockReading start = readClock();
    std::optional<QString> icon;
    if (resolved.app && !resolved.app->icon.isEmpty())
        icon = resolved.app->icon;
    m_run.begin(resolved.mode, resolved.label, icon, start, resolved.seconds, resolved.endDate, resolved.endClock);
    m_lidMode.beginRun(lid);
    m_conditions.begin(m_settings.conditions, resolved.app);
    m_countdown.reset();
    setNow(start);
}

void AppModel::writeLock()
{
    switch (m_run.mode()) {
    case GuardMode::timer:
        // A timer writes its end in seconds since the epoch and no text; the other modes write 0
        // and a label, as they have no known end.
        lock().write(m_run.endDate().toSecsSinceEpoch(), QString());
        return;
    case GuardMode::infinite:
        lock().write(0, L(QStringLiteral("無制限")));
        return;
    case GuardMode::watch:
        lock().write(0, m_run.label());
        return;
    }
}

void AppModel::refreshRunningApps()
{
    publish(m_runningApps, AppEntry::list(*m_services.apps), &AppModel::runningAppsChanged);
    if (!m_watchPID)
        return;
    const qint32 pid = *m_watchPID;
    const bool listed = std::any_of(m_runningApps.cbegin(), m_runningApps.cend(),
                                    [pid](const AppEntry& entry) { return entry.pid == pid; });
    // A watched app that is no longer listed is deselected, so the watch choice stops resolving
    // until another is picked.
    if (!listed)
        setWatchPID(std::nullopt);
}

void AppModel::backToSetup()
{
    if (m_phase != Phase::finished || isBusy())
        return;
    m_countdown.reset();
    m_lidMode.resetForSetup();
    refreshRunningApps();
    setPhase(Phase::setup);
}

void AppModel::again()
{
    if (m_phase != Phase::finished || isBusy())
        return;
    const bool lid = m_lastRunSpec && m_lastRunSpec->lid && Edition::hasLid;
    backToSetup();
    // Set after backToSetup, which resets the lid mode and would otherwise come on top of this
    // choice.
    setLidGuardValue(lid);
    // The choice is resolved afresh, so a one-hour run gets a full hour again. If the watched app
    // has gone, nothing starts and the model stays in setup.
    start();
}
