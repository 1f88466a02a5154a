#pragma once

#include "model/RunConditions.h"
#include "selftest/Async.h"
#include "selftest/SelfTestProbes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class AppDelegate;
class SelfTestState;

// The scripted self-test: rounds of cases driven through the application's own menus and model,
// memory figures between the rounds, a results window, a report file, then the normal quit. One
// chain of waits on the main thread; every wait lets the application run.
namespace SelfTest {

// One scripted case: its title and its check (none: passed).
struct Case {
    QString title;
    std::function<Async<Detail>()> run;
};

inline constexpr double memoryStartLimit = 60;   // megabytes
inline constexpr double memoryGrowthLimit = 0.3; // megabytes per round

// Takes over from the delegate's start-up; returns at once.
void run(AppDelegate& app);

AppDelegate& app();
SelfTestState& state();

// The cases of one round, made anew for every round.
QList<Case> cases();
Async<void> check(const Case& testCase);
// Back to the stopped state: no run, adapter power, no conditions, the display kept on.
Async<void> reset();
void memory(bool ok, const QString& text);
// Performs a status-menu item that changes the remaining time and compares the change. Coroutines
// take their texts by value: a caller's temporary is gone at the first wait.
Async<Detail> adjust(AppDelegate& app, QString title, qint64 expected);
// A run without end under one condition: taken away it waits, given back it runs on.
Async<Detail> conditionCase(AppDelegate& app, std::function<void(RunConditions&)> set, std::function<void()> off);
// None when the change of the remaining time is within a second of the expected one.
Detail changeFinding(qint64 change, qint64 expected);
// The change of the remaining time that an item made, in whole seconds: how far it moved the run's
// end. Read as two remaining times, the clock would move on between them (an extension refreshes it),
// and a second of that would pass for part of the change.
qint64 endChange(const QDateTime& endBefore, const QDateTime& endAfter);
// Writes the report and asks the application to quit.
void finish();

// The report: its lines, then the total, joined by single line feeds, no line feed at the end.
QString reportText(const QStringList& lines, int passed, int failed);
// "12.3 MB"
QString megabytes(double value);
// The value with that many decimals, as printf writes "%.2f".
QString decimals(double value, int places);

} // namespace SelfTest
