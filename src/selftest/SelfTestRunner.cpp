/*
 * Runs the whole self-test from start to report. run prepares the settings, opens the window and
 * starts allRounds, which takes the cases one after another through check, calls reset after a
 * round's cases and then measures memory. Results go two ways: rows into SelfTestState for the
 * window, and text lines with pass and fail counts into the static Runner for the report. finish
 * writes that report and asks the application to quit. run must come first, since app needs the
 * delegate it stores.
 */
#include "engine/AppModel.h"
#include "model/ConfigFiles.h"
#include "model/SelfTestPrepare.h"
#include "model/TestHooks.h"
#include "selftest/SelfTest.h"
#include "selftest/SelfTestState.h"
#include "selftest/SelfTestSwitches.h"
#include "selftest/SelfTestWindow.h"
#include "services/SystemWatch.h"
#include "shell/AppDelegate.h"
#include "shell/StatusItem.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The runner's state for the life of the process.
struct Runner {
    QPointer<AppDelegate> app;
    QWidget* window = nullptr;
    SelfTestState* state = nullptr;
    QStringList lines;
    int passed = 0;
    int failed = 0;
    int round = 1;
    QByteArray leaked;
    std::optional<SelfTest::Async<void>> task;
};

Runner& runner()
{
    static Runner r;
    return r;
}

void prepareSettings(AppModel& model)
{
    Settings settings = model.settings();
    settings.preventDisplaySleep = true;
    settings.thenAction = ThenAction::none;
    settings.closeAction = CloseAction::quit;
    settings.conditions = RunConditions();
    settings.dimWhenIdle = false;
    settings.macEvents.clear();
    settings.phoneEvents.clear();
    settings.pushEnabled = false;
    model.setSettings(settings);
}

// Held from the start of the last round until the process ends, every byte written.
void applyLeak()
{
    const qint64 bytes = SelfTest::leakBytes();
    if (bytes <= 0)
        return;
    QByteArray& leaked = runner().leaked;
    // Writing non-zero bytes touches the pages, so that they count in RssAnon and show up in the
    // last round's figure.
    leaked = QByteArray(bytes, char(1));
    leaked[0] = char(2);
}

void setRound(int round)
{
    runner().round = round;
    SelfTest::state().setRound(round);
}

SelfTest::Async<void> allRounds()
{
    using namespace SelfTest;
    Runner& r = runner();
    co_await suspendFor(1000);
    const double start = co_await settledFootprintMB();
    memory(start >= 0 && start <= memoryStartLimit, QStringLiteral("メモリ: 起動直後 ") + megabytes(start) +
                                                        QStringLiteral("（上限 ") + megabytes(memoryStartLimit) +
                                                        QStringLiteral("）"));
    const int count = SelfTest::rounds();
    QList<double> figures;
    int repeatFailures = 0;
    for (int round = 1; round <= count; ++round) {
        setRound(round);
        const int failedAtStart = r.failed;
        if (round == count && round > 1)
            applyLeak();
        // Kept in a local for the whole loop, since check holds a reference to its case across
        // suspensions.
        const QList<Case> list = cases();
        for (const Case& testCase : list)
            co_await check(testCase);
        co_await reset();
        if (round >= 2)
            repeatFailures += r.failed - failedAtStart;
        const double figure = co_await settledFootprintMB();
        figures << figure;
        r.lines << QStringLiteral("メモリ ") + QString::number(round) + QStringLiteral("周目の終わり: ") +
                       megabytes(figure);
    }
    memory(repeatFailures == 0, QStringLiteral("くり返し: ") + QString::number(count - 1) +
                                    QStringLiteral("周ぶんの動作 NG ") + QString::number(repeatFailures) +
                                    QStringLiteral("件"));
    // value(1) is the second round's figure; the first round's is left out. Five rounds ending at
    // 50, 60, 61, 62 and 63 MB give (63 - 60) / 3 = 1 MB a round. With two rounds both operands
    // are the same figure, so the growth is 0, and max keeps the divisor at 1.
    const double growth = (figures.last() - figures.value(1)) / std::max(count - 2, 1);
    QStringList shown;
    for (int i = 0; i < figures.size(); ++i)
        shown << QString::number(i + 1) + QStringLiteral("周目 ") + megabytes(figures[i]);
    memory(growth <= memoryGrowthLimit, QStringLiteral("メモリ: ") + shown.join(QStringLiteral(" → ")) +
                                            QStringLiteral("（2周目からの1周あたりの増え ") + decimals(growth, 2) +
                                            QStringLiteral(" MB、上限 ") + decimals(memoryGrowthLimit, 2) +
                                            QStringLiteral(" MB）"));
    // Cleared along with setting finished, as the view prefers a current title to its closing
    // text.
    state().setCurrent(std::nullopt);
    state().setFinished(true);
    co_await suspendFor(2000);
    finish();
}

} // namespace

namespace SelfTest {

// Through the C library: Qt's own formatting rounds a tie such as 41.25 up, printf to the nearest
// binary value (41.2).
QString decimals(double value, int places)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    return QString::fromLatin1(text);
}

QString megabytes(double value)
{
    return decimals(value, 1) + QStringLiteral(" MB");
}

QString reportText(const QStringList& lines, int passed, int failed)
{
    QStringList all = lines;
    all << QStringLiteral("合計: OK ") + QString::number(passed) + QStringLiteral(" / NG ") + QString::number(failed);
    return all.join(QLatin1Char('\n'));
}

AppDelegate& app()
{
    return *runner().app;
}

SelfTestState& state()
{
    Runner& r = runner();
    if (!r.state)
        r.state = new SelfTestState(rounds());
    return *r.state;
}

void run(AppDelegate& delegate)
{
    Runner& r = runner();
    r.app = &delegate;
    prepareSettings(delegate.model());
    // Set before the window opens: total has no change signal, so the view would show the default
    // of 1 until some other signal came.
    state().total = static_cast<int>(cases().size());
    r.window = SelfTestWindow::open(state());
    // The window and the state go before the application object does.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        Runner& gone = runner();
        // The window goes first, because its view holds a reference to the state.
        delete std::exchange(gone.window, nullptr);
        delete std::exchange(gone.state, nullptr);
    });
    r.task.emplace(allRounds());
    r.task->start();
}

// Runs one case and files its result. The first round records passes and failures alike; later
// rounds record failures alone, so repeating doesn't lengthen the list while all goes well. With
// 40 cases in 3 rounds and no failure, the report counts 40 from here and 3 from memory: 43 OK.
Async<void> check(const Case& testCase)
{
    Runner& r = runner();
    state().setCurrent(testCase.title);
    // Counted before the case runs, so the window's number includes the case under way.
    state().setStep(state().step() + 1);
    const Detail detail = co_await testCase.run();
    if (traceOn()) {
        r.lines << QStringLiteral("  メモリ ") + QString::number(r.round) + QStringLiteral("周目 ") +
                       megabytes(footprintMB()) + QStringLiteral("  ") + testCase.title;
    }
    const QString indented = detail ? QStringLiteral("\n    ") + *detail : QString();
    if (r.round == 1) {
        ++(detail ? r.failed : r.passed);
        state().add(!detail, testCase.title, detail);
        r.lines << (detail ? QStringLiteral("NG ") : QStringLiteral("OK ")) + testCase.title + indented;
        co_return;
    }
    if (!detail)
        co_return; // a later round's pass leaves no trace
    ++r.failed;
    const QString title = QString::number(r.round) + QStringLiteral("周目 ") + testCase.title;
    state().add(false, title, detail);
    r.lines << QStringLiteral("NG ") + title + indented;
}

Async<void> reset()
{
    AppModel& model = app().model();
    if (model.phase() == Phase::running)
        model.finish(FinishReason::user, false);
    // The phase is read again instead of using an else, so a run just ended above can go on to
    // setup in the same call.
    if (model.phase() == Phase::finished)
        model.backToSetup();
    writeSensors(QStringLiteral("ac"), 80, true);
    SystemWatch::shared().refreshIfTesting();
    Settings settings = model.settings();
    // Just these three are set back here, not everything that prepareSettings sets.
    settings.conditions = RunConditions();
    settings.preventDisplaySleep = true;
    settings.dimWhenIdle = false;
    model.setSettings(settings);
    co_await suspendFor(100);
}

// Files a verdict that belongs to no case. It counts in whatever round it comes and leaves the
// step alone, so the progress bar measures cases.
void memory(bool ok, const QString& text)
{
    Runner& r = runner();
    ++(ok ? r.passed : r.failed);
    state().add(ok, text);
    r.lines << (ok ? QStringLiteral("OK ") : QStringLiteral("NG ")) + text;
}

// Notes the end time before triggering the item, waits 100 ms, then compares the shift of the end
// with the expected seconds.
Async<Detail> adjust(AppDelegate& delegate, QString title, qint64 expected)
{
    AppModel& model = delegate.model();
    const QDateTime endBefore = model.endDate();
    const std::unique_ptr<QMenu> menu = delegate.statusItem()->selfTestStatusMenu();
    if (!perform(menu.get(), title))
        co_return title + QStringLiteral(" がない");
    co_await suspendFor(100);
    co_return changeFinding(endChange(endBefore, model.endDate()), expected);
}

qint64 endChange(const QDateTime& endBefore, const QDateTime& endAfter)
{
    // An end moved by 1799600 ms gives 1800. If either time is invalid, msecsTo gives 0.
    return std::llround(static_cast<double>(endBefore.msecsTo(endAfter)) / 1000.0);
}

Detail changeFinding(qint64 change, qint64 expected)
{
    // One second either way passes: for 1800 expected, 1799 to 1801 do, 1798 and 1802 don't.
    if (std::abs(change - expected) < 2)
        return std::nullopt;
    return QStringLiteral("残りの変化 ") + QString::number(change) + QStringLiteral(" 秒（期待 ") +
           QString::number(expected) + QStringLiteral("）");
}

void finish()
{
    Runner& r = runner();
    AppModel& model = app().model();
    if (model.phase() == Phase::running)
        model.finish(FinishReason::user, true);
    if (const std::optional<QString> path = reportPath())
        ConfigFiles::writeAtomically(*path, reportText(r.lines, r.passed, r.failed).toUtf8());
    app().requestTerminate();
}

} // namespace SelfTest
