/*
 * Plays a list of menu actions read from an environment variable and prints the state of the run
 * after them, so that a test can drive the application without clicking. Text is parsed as a whole
 * before anything runs. start() sets a single-shot timer, and next() handles the head of the list
 * and sets the timer again until the list is empty. Menu actions go through StatusMenu::perform(),
 * without a menu on screen; the words for closing the window and for the update check are told
 * apart by name.
 */
#include "shell/TestMenuScript.h"

#include "engine/AppModel.h"
#include "model/TestHooks.h"
#include "shell/StatusMenu.h"
#include "ui/TextLabel.h"
#include "update/UpdateChecker.h"
#include "views/UpdateStatus.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <array>
#include <cstdio>
#include <utility>

namespace {

// The status menu's own actions; the window, settings and quitting are left out.
constexpr std::array actionNames{
    std::pair{MenuAction::togglePause, "togglePause"}, std::pair{MenuAction::extend, "extend"},
    std::pair{MenuAction::extendHour, "extendHour"},   std::pair{MenuAction::shorten, "shorten"},
    std::pair{MenuAction::toggleLid, "toggleLid"},     std::pair{MenuAction::stop, "stop"},
    std::pair{MenuAction::startQuick, "startQuick"},   std::pair{MenuAction::startDuration, "startDuration"},
    std::pair{MenuAction::startRecent, "startRecent"}, std::pair{MenuAction::startPreset, "startPreset"},
};

// Besides the menu: the window closed to the tray, so that a measurement sees the window hidden.
const QLatin1String closeToTrayName("closeToTray");
// The window's close button, which the close action and the desktop's tray decide on.
const QLatin1String closeWindowName("closeWindow");
// Waits for the update check's answer and prints what it shows.
const QLatin1String updatesName("updates");

std::optional<MenuAction> actionNamed(const QString& name)
{
    // Known words without a menu action. They pass as none, and next() has to recognise them by
    // name before it would hand the step to perform().
    if (name == closeToTrayName || name == closeWindowName)
        return MenuAction::none;
    for (const auto& [action, text] : actionNames) {
        if (name == QLatin1String(text))
            return action;
    }
    // No match is an error to the caller, unlike MenuAction::none, which is a valid result.
    return std::nullopt;
}

const char* phaseName(Phase phase)
{
    switch (phase) {
    case Phase::setup:
        return "setup";
    case Phase::running:
        return "running";
    case Phase::finished:
        return "finished";
    }
    return "setup";
}

// What the update check shows once it has an answer: the status menu's item and the settings
// window's row. False while there is no answer yet.
bool reportUpdates(StatusMenu& statusMenu, const UpdateChecker& updates)
{
    const UpdateChecker::State::Kind kind = updates.state().kind;
    // No answer yet: the caller keeps the step and asks again later.
    if (kind == UpdateChecker::State::Kind::Idle || kind == UpdateChecker::State::Kind::Checking)
        return false;
    // A temporary menu, filled just to read the text the user would see; it goes away with its
    // items on return.
    QMenu menu;
    statusMenu.rebuildStatusMenu(&menu);
    QString item = QStringLiteral("none");
    for (const QAction* action : menu.actions()) {
        if (MenuActions::of(action) == MenuAction::openUpdate)
            item = action->text();
    }
    // Opens the settings through the menu's hook, so that the row can be found among the
    // application's widgets below. If there is none, the line says "none".
    statusMenu.perform(MenuAction::showSettings, 0);
    QString row = QStringLiteral("none");
    for (QWidget* widget : QApplication::allWidgets()) {
        if (const auto* status = qobject_cast<UpdateStatus*>(widget))
            row = status->text()->text();
    }
    std::printf("test menu: updates menu=%s row=%s\n", qPrintable(item), qPrintable(row));
    // Standard output is buffered when it goes to a pipe; the flush lets a waiting reader see the
    // line at once.
    std::fflush(stdout);
    return true;
}

// "extend" gives tag 0 and "startDuration:2" gives tag 2. "startDuration:x", "startDuration:" and
// "stop:1:2" give nothing. A negative number parses, and perform() then ignores it for the starts
// that use a tag.
std::optional<TestMenuScript::Step> parseStep(const QString& word)
{
    const QStringList parts = word.trimmed().split(QLatin1Char(':'));
    if (parts.size() > 2)
        return std::nullopt;
    // Accepted without a tag alone: "updates:1" falls through to actionNamed(), which does not
    // know the word.
    if (parts.size() == 1 && parts.first() == updatesName)
        return TestMenuScript::Step{MenuAction::none, 0, parts.first()};
    const std::optional<MenuAction> action = actionNamed(parts.first());
    if (!action)
        return std::nullopt;
    TestMenuScript::Step step{*action, 0, parts.first()};
    if (parts.size() == 1)
        return step;
    bool number = false;
    step.tag = parts.last().toInt(&number);
    if (!number)
        return std::nullopt;
    return step;
}

} // namespace

std::optional<QList<TestMenuScript::Step>> TestMenuScript::parse(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QList<Step> steps;
    for (const QString& word : text.split(QLatin1Char(','))) {
        const std::optional<Step> step = parseStep(word);
        // One bad word rejects the whole script, so a typing error cannot leave half of it
        // running. "extend,foo" gives nothing, and neither does "extend,", whose last word is
        // empty.
        if (!step)
            return std::nullopt;
        steps << *step;
    }
    return steps;
}

std::optional<QList<TestMenuScript::Step>> TestMenuScript::fromEnvironment()
{
    const std::optional<QString> text = TestHooks::gated(QStringLiteral("TAVREL_TEST_MENU"));
    if (!text)
        return std::nullopt;
    return parse(*text);
}

TestMenuScript::TestMenuScript(AppModel& model, StatusMenu& menu, UpdateChecker& updates, QList<Step> steps,
                               QObject* parent)
    : QObject(parent), m_model(model), m_menu(menu), m_updates(updates), m_steps(std::move(steps))
{
}

void TestMenuScript::start()
{
    // The first step waits for one delay too and needs a running event loop. With `this` as
    // context, a pending step is dropped when the object is deleted.
    QTimer::singleShot(stepDelayMs, this, &TestMenuScript::next);
}

QString TestMenuScript::stateLine(const QString& name, const AppModel& model)
{
    return QStringLiteral("test menu: %1 phase=%2 paused=%3 remaining=%4")
        .arg(name, QLatin1String(phaseName(model.phase())), model.paused() ? QStringLiteral("1") : QStringLiteral("0"))
        .arg(model.remaining());
}

void TestMenuScript::next()
{
    if (m_steps.isEmpty())
        return;
    if (m_steps.first().name == updatesName) {
        // The step leaves the list once it has been reported. Until then the timer below brings it
        // back, and the steps after it wait.
        if (reportUpdates(m_menu, m_updates))
            m_steps.removeFirst();
        QTimer::singleShot(stepDelayMs, this, &TestMenuScript::next);
        return;
    }
    // Taken out by value, as its name is still needed for the line printed after the step.
    const Step step = m_steps.takeFirst();
    if (step.name == closeToTrayName) {
        // An unset callback skips the closing, but the state line is still printed.
        if (m_closeToTray)
            m_closeToTray();
    } else if (step.name == closeWindowName) {
        if (m_closeWindow)
            m_closeWindow();
    } else {
        m_menu.perform(step.action, step.tag);
    }
    // Shows the state right after the call; what a step sets going for later appears in a
    // following line at the earliest.
    std::printf("%s\n", qPrintable(stateLine(step.name, m_model)));
    std::fflush(stdout);
    // Set after the step has returned, so two steps do not overlap even if one runs an event loop
    // of its own, as a dialog does.
    QTimer::singleShot(stepDelayMs, this, &TestMenuScript::next);
}
