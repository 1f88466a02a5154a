/*
 * Turns system-wide sleep off and back on around a run with the lid closed. Starting, releasing
 * and restoring each run a blocking helper on the thread pool and hand its result to the main
 * thread. Starting uses administrator rights to leave a detached root watchdog behind; releasing
 * only places marker files which that watchdog polls, so it asks for no rights; restoring runs
 * pmset itself as root. Success is judged by reading the setting back, not by an exit status
 * alone.
 */
#include "services/LidGuard.h"

#include "model/ConfigFiles.h"
#include "model/L.h"
#include "model/Paths.h"
#include "model/TestHooks.h"
#include "model/Tuning.h"
#include "platform/SystemLog.h"
#include "platform/SystemPrograms.h"
#include "services/AdminPrompt.h"
#include "services/CommandRunner.h"
#include "services/LidGuardScripts.h"
#include "services/TouchIDSudo.h"

#include <QFile>
#include <QRegularExpression>
#include <QThreadPool>

#include <chrono>
#include <thread>

namespace {

QString sleepMarker()
{
    // The watchdog builds the same name by appending ".sleepnow" to its release path, so the
    // suffix must match in both places.
    return Paths::lidReleaseFile() + QStringLiteral(".sleepnow");
}

// In the test mode everything runs with the user's rights where it is; otherwise root runs its own
// copies of the programs and the boot-time unit goes to systemd's folder.
LidGuardScripts::RootSide rootSide()
{
    LidGuardScripts::RootSide side;
    // The two sources stay empty here, which makes the watchdog's rootcopy return at once and
    // restoreCommand leave out its copy step.
    if (TestHooks::noAdmin()) {
        side.pmset = TestHooks::pmsetPath();
        side.ioreg = SystemPrograms::ioreg();
        side.unit = Paths::configDir() + QStringLiteral("coverstay.service");
        return side;
    }
    side.pmset = QString::fromLatin1(SystemPrograms::rootPmset);
    side.pmsetSource = TestHooks::pmsetPath();
    side.ioreg = QString::fromLatin1(SystemPrograms::rootIoreg);
    side.ioregSource = SystemPrograms::ioreg();
    side.unit = QString::fromLatin1(SystemPrograms::coverstayUnit);
    return side;
}

// The test mode runs its administrator commands with the user's own rights, which in CI are root's:
// without a replacement pmset they would change the machine's real sleep setting.
std::optional<AdminResult> testModeRefusal()
{
    // Goes ahead outside the test mode, or inside it once pmset has been replaced by another path.
    if (!TestHooks::noAdmin() || TestHooks::pmsetPath() != SystemPrograms::pmset())
        return std::nullopt;
    return AdminResult::failed(L(QStringLiteral("テストモードでは本物のスリープ設定を変えません")));
}

QString joinedQuoted(const QStringList& words)
{
    // Each word is quoted on its own, so a path with spaces, or a whole script with quotes and
    // line breaks, reaches the shell as one argument.
    QStringList quoted;
    for (const QString& word : words)
        quoted << shellQuote(word);
    return quoted.join(QLatin1Char(' '));
}

// Gives nothing on success and the failure otherwise. A release marker left from an earlier run
// has to go: the new watchdog would find it on its first round and switch sleep back on at once.
std::optional<AdminResult> prepareFolder()
{
    const ConfigFiles::WriteResult folder = ConfigFiles::ensureConfigDir();
    if (!folder)
        return AdminResult::failed(L(QStringLiteral("設定フォルダを用意できませんでした: %@"), folder.error));
    QFile marker(Paths::lidReleaseFile());
    if (marker.exists() && !marker.remove())
        return AdminResult::failed(L(QStringLiteral("設定フォルダを用意できませんでした: %@"), marker.errorString()));
    return std::nullopt;
}

QString startCommand(qint32 pid)
{
    // The word "sh" after the launcher becomes $0, so the pid is $1 and the watchdog script $7.
    // The launcher passes $1 to $6 on in the same order, so a change here must be made in both
    // scripts too.
    return joinedQuoted({QStringLiteral("/bin/sh"), QStringLiteral("-c"), LidGuardScripts::launcher(),
                         QStringLiteral("sh"), QString::number(pid), QString::number(Tuning::lidLowBattery),
                         Paths::lidReleaseFile(), TestHooks::coverstayDaemonPath(), TestHooks::coverstayHelperPath(),
                         TestHooks::coverstayHelperSource(), LidGuardScripts::watchdog(rootSide())});
}

AdminResult startNow(const TouchIDSudo& touchID, qint32 pid)
{
    if (const auto refusal = testModeRefusal())
        return *refusal;
    if (const auto failure = prepareFolder())
        return *failure;
    // A leftover sleep marker would make this run's watchdog put a closed machine to sleep when it
    // ends.
    QFile::remove(sleepMarker());
    AdminResult result = LidGuard::runAdmin(
        touchID, startCommand(pid),
        L(QStringLiteral("MacBook を閉じてもスリープさせないよう、Mac "
                         "全体の設定を一時的に変えます。OVタヴレルを終了すると自動で元に戻ります。")));
    // The launcher puts the watchdog in the background and returns, so its success says nothing
    // yet about the setting.
    if (result.isOk() && !LidGuard::waitState(true, 5))
        result = AdminResult::failed(L(QStringLiteral("設定が「スリープさせない」に変わりませんでした。")));
    return result;
}

bool placeEmpty(const QString& path)
{
    return ConfigFiles::writeAtomically(path, {}).ok;
}

bool releaseNow(bool sleepIfClosed)
{
    // The sleep marker comes first: the watchdog looks for it once it has seen the release marker.
    if (sleepIfClosed)
        placeEmpty(sleepMarker());
    if (!placeEmpty(Paths::lidReleaseFile()))
        SystemLog::write(QStringLiteral("Tavrel: 印ファイルを置けませんでした。見張り役は本体の終了で戻します。"));
    // The watchdog looks for the marker about every two seconds, so six seconds leave room for
    // several rounds.
    const bool off = LidGuard::waitState(false, 6);
    QFile::remove(Paths::lidReleaseFile());
    return off;
}

QString restoreCommand()
{
    const LidGuardScripts::RootSide side = rootSide();
    QString command;
    if (!side.pmsetSource.isEmpty())
        command = LidGuardScripts::rootCopyCommand(side.pmsetSource, side.pmset) + QStringLiteral(" && ");
    // The semicolon lets the clean-up run even when the copy or pmset fails. The exit status is
    // then that of rm, which is why restoreNow checks the setting itself afterwards.
    return command + shellQuote(side.pmset) + QStringLiteral(" -a disablesleep 0; /bin/rm -f ") +
           joinedQuoted({TestHooks::coverstayDaemonPath(), TestHooks::coverstayHelperPath(), side.unit,
                         LidGuardScripts::wantsLink(side.unit)});
}

AdminResult restoreNow(const TouchIDSudo& touchID)
{
    if (const auto refusal = testModeRefusal())
        return *refusal;
    AdminResult result = LidGuard::runAdmin(
        touchID, restoreCommand(), L(QStringLiteral("「MacBook を閉じてもスリープさせない」設定を元に戻します。")));
    if (result.isOk() && !LidGuard::waitState(false, 3))
        result = AdminResult::failed(L(QStringLiteral("設定が元に戻りませんでした。")));
    return result;
}

template <typename Result> void inBackground(std::function<Result()> work, std::function<void(Result)> completion)
{
    // The work may block for seconds, so it must not touch objects that belong to the main thread;
    // only the completion runs there.
    QThreadPool::globalInstance()->start([work = std::move(work), completion = std::move(completion)] {
        Result result = work();
        onMain([completion, result] {
            if (completion)
                completion(result);
        });
    });
}

} // namespace

namespace LidGuard {

void start(const TouchIDSudo& touchID, qint32 pid, std::function<void(AdminResult)> completion)
{
    // The switch is captured by reference, so it must stay alive until the work is done, while the
    // pid is copied.
    inBackground<AdminResult>([&touchID, pid] { return startNow(touchID, pid); }, std::move(completion));
}

void release(bool sleepIfClosed, std::function<void(bool)> completion)
{
    inBackground<bool>([sleepIfClosed] { return releaseNow(sleepIfClosed); }, std::move(completion));
}

void release(std::function<void(bool)> completion)
{
    release(false, std::move(completion));
}

void restoreLeftover(const TouchIDSudo& touchID, std::function<void(AdminResult)> completion)
{
    inBackground<AdminResult>([&touchID] { return restoreNow(touchID); }, std::move(completion));
}

std::optional<bool> disabledNow()
{
    // With a replacement pmset the registry is passed over, since it would describe the real
    // machine and not the replacement's state.
    if (TestHooks::pmsetPath() == SystemPrograms::pmset()) {
        if (const auto registry = registryDisabled())
            return registry;
    }
    return pmsetDisabled();
}

bool waitState(bool wanted, int limit, const std::function<bool()>& givenUp)
{
    const auto stopped = [&givenUp] { return givenUp && givenUp(); };
    // Reads the setting, then waits ten slices of 100 ms, so a limit of 5 gives five reads about a
    // second apart and one last read after the loop. Time spent in the reads comes on top. An
    // absent state equals neither true nor false, so it keeps the wait going.
    for (int i = 0; i < limit; ++i) {
        if (disabledNow() == wanted)
            return true;
        for (int slice = 0; slice < 10; ++slice) {
            if (stopped())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return !stopped() && disabledNow() == wanted;
}

AdminResult runAdmin(const TouchIDSudo& touchID, const QString& commandLine, const QString& prompt)
{
    if (TestHooks::noAdmin()) {
        const CommandResult run = runCommand(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commandLine});
        return run.status == 0 ? AdminResult::ok() : AdminResult::failed(run.stderrText);
    }
    if (touchID.isEnabled()) {
        // False covers both a fingerprint that did not get through and a command that ran and
        // failed. In the second case the password route runs the same command line again, so it
        // must bear being repeated.
        if (sudoViaTouchID(touchID.target().sudo, commandLine))
            return AdminResult::ok();
        SystemLog::write(QStringLiteral("Tavrel: Touch ID の sudo で通らなかったので、パスワード入力に切り替えます"));
    }
    return AdminPrompt::run(commandLine, prompt);
}

std::optional<bool> registryDisabled()
{
    return std::nullopt;
}

std::optional<bool> pmsetDisabled()
{
    const CommandResult run = runCommand(TestHooks::pmsetPath(), {QStringLiteral("-g")});
    if (run.status != 0)
        return std::nullopt;
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    for (const QString& line : run.stdoutText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList pieces = line.split(blanks, Qt::SkipEmptyParts);
        // A line "SleepDisabled 1" splits into two pieces and gives true; any other second piece
        // gives false. Without such a line the state stays unknown, which is not the same as sleep
        // being allowed.
        if (pieces.size() >= 2 && pieces[0] == QStringLiteral("SleepDisabled"))
            return pieces[1] == QStringLiteral("1");
    }
    return std::nullopt;
}

} // namespace LidGuard
