#include "WindowHarness.h"

#include "model/L.h"
#include "platform/UserDefaults.h"
#include "presets/PresetEditor.h"
#include "presets/PresetListRow.h"
#include "presets/PresetTile.h"
#include "presets/PresetsTab.h"
#include "services/LoginItem.h"
#include "services/PushSender.h"
#include "shell/SettingsWindow.h"
#include "support/FakeRunningApps.h"
#include "ui/ActionButton.h"
#include "ui/ConditionsEditor.h"
#include "ui/ConditionsField.h"
#include "ui/QuietFocusWindow.h"
#include "ui/ScrollColumn.h"
#include "ui/SubmitField.h"
#include "ui/WidgetShots.h"
#include "update/UpdateChecker.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <ostream>

namespace {

const char* const frameName = UserDefaults::Frame::settings;

class SettingsWindowTest : public WindowHarness {
protected:
    void TearDown() override
    {
        m_host.reset();
        WindowHarness::TearDown();
    }

    SettingsWindowHost& makeHost(bool snapshot = false)
    {
        if (!m_hasModel)
            makeModel();
        m_hasModel = true;
        SettingsWindow::Options options{{m_login, m_push, m_notifier, m_checker, m_apps}, snapshot};
        m_host = std::make_unique<SettingsWindowHost>(model(), options);
        return *m_host;
    }
    // Where the frame's corner goes, the title bar counted before the window is framed.
    static QPoint centredAt(const SettingsWindow& window)
    {
        QRect frame(window.pos(), window.size().grownBy(window.screenFit().frame()));
        frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
        return frame.topLeft();
    }

    bool m_hasModel = false;
    LoginItem m_login;
    PushSender m_push;
    UpdateChecker m_checker;
    std::unique_ptr<SettingsWindowHost> m_host;
};

} // namespace

TEST_F(SettingsWindowTest, MadeOnceOnFirstUseAndHidesWhenClosed)
{
    SettingsWindowHost& host = makeHost();
    EXPECT_EQ(host.window(), nullptr);
    SettingsWindow& window = host.makeSettingsWindow();
    EXPECT_EQ(&host.makeSettingsWindow(), &window);
    EXPECT_EQ(window.windowTitle(), L(QStringLiteral("設定")));
    EXPECT_TRUE(QuietFocus::isInstalled(&window));
    EXPECT_NE(window.view(), nullptr);
    EXPECT_NE(window.undoStack(), nullptr);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window.isVisible());

    host.showSettings();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(window.size(), window.view()->size()) << "the window is as large as its tab";
    ASSERT_TRUE(TestEnv::waitUntil([&] { return window.focusWidget() == &window; }));

    int lastClosed = 0;
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&lastClosed] { ++lastClosed; });
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(lastClosed, 0) << "closing the settings never quits";
    host.showSettings();
    EXPECT_EQ(host.window(), &window);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(SettingsWindowTest, ShowsTheTabTheControllerNames)
{
    SettingsWindowHost& host = makeHost();
    model().openPresetEditor(std::nullopt);
    host.showSettings();
    SettingsView* view = host.window()->view();
    EXPECT_TRUE(view->page(SettingsTab::presets)->isVisible());
    EXPECT_FALSE(view->page(SettingsTab::general)->isVisible());
}

TEST_F(SettingsWindowTest, KeptPositionIsRestoredAndMovesAreKept)
{
    UserDefaults::setFrame(QString::fromLatin1(frameName), QRect(140, 120, 10, 10));
    SettingsWindowHost& host = makeHost();
    SettingsWindow& window = host.makeSettingsWindow();
    EXPECT_TRUE(window.restoredFrame());
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(140, 120));
    EXPECT_NE(window.size(), QSize(10, 10)) << "the size follows the content";

    host.showSettings();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.move(200, 160);
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        const auto kept = UserDefaults::frame(QString::fromLatin1(frameName));
        return kept && kept->topLeft() == QPoint(200, 160);
    }));
}

// Nothing kept, a kept frame off every screen, a malformed one, or the snapshot mode: centred.
TEST_F(SettingsWindowTest, CentredWhenNothingUsableIsKept)
{
    struct Case {
        const char* name;
        std::optional<QString> stored;
        bool snapshot;
    };
    const QList<Case> cases{{"nothing", std::nullopt, false},
                            {"off every screen", QStringLiteral("90000 90000 500 400"), false},
                            {"malformed", QStringLiteral("10 20 x"), false},
                            {"snapshot", QStringLiteral("140 120 500 400"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QSettings> defaults = UserDefaults::open();
        defaults->remove(QStringLiteral("windowFrames"));
        if (c.stored)
            defaults->setValue(QStringLiteral("windowFrames/") + QString::fromLatin1(frameName), *c.stored);
        defaults->sync();

        SettingsWindow& window = makeHost(c.snapshot).makeSettingsWindow();
        EXPECT_FALSE(window.restoredFrame());
        EXPECT_EQ(window.frameGeometry().topLeft(), centredAt(window));
    }
}

TEST_F(SettingsWindowTest, SnapshotModeKeepsNoPosition)
{
    SettingsWindowHost& host = makeHost(true);
    host.showSettings();
    SettingsWindow& window = *host.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.move(210, 170);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return window.frameGeometry().topLeft() == QPoint(210, 170); }));
    EXPECT_FALSE(UserDefaults::frame(QString::fromLatin1(frameName)).has_value());
}

// A preset made from a card or a history row is unnamed: its editor takes the keyboard at once,
// after the window has opened and cleared the focus of its controls.
TEST_F(SettingsWindowTest, TheNameFieldOfAnUnnamedPresetTakesTheFocusWhenTheWindowOpens)
{
    SettingsWindowHost& host = makeHost();
    model().openPresetEditor(model().addPreset(QString(), QStringLiteral("coffee"), RunSpec(), nullptr));
    host.showSettings();
    // Zero timers fire in order: once this one has, so has the window's clearing of the focus.
    bool clearingDone = false;
    QTimer::singleShot(0, [&] { clearingDone = true; });
    SettingsWindow& window = *host.window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    PresetEditor* editor = window.view()->presets()->editor();
    ASSERT_NE(editor, nullptr);
    QTRY_VERIFY(clearingDone);
    WidgetShots::settle();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(editor->nameField()));
}

// Opened on its presets tab on a short screen whose bottom a panel takes, the window's whole frame
// lies inside the free room and the tab scrolls inside it; with room enough it is as large as the
// tab.
TEST_F(SettingsWindowTest, OnAShortScreenTheWindowStaysInsideAndItsTabScrolls)
{
    SettingsWindowHost& host = makeHost();
    RunSpec spec;
    spec.kind = RunSpec::Kind::custom;
    spec.customSeconds = 5400;
    model().openPresetEditor(model().addPreset(QStringLiteral("会議"), QStringLiteral("coffee"), spec, nullptr));
    SettingsWindow& window = host.makeSettingsWindow();
    const auto room = [](const QWidget& w) { return QRect(0, 0, w.screen()->geometry().width(), 420); };
    window.screenFit().setArea(room);
    host.showSettings();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        WidgetShots::settle();
        return room(window).contains(window.frameGeometry());
    })) << window.frameGeometry().y()
        << "+" << window.frameGeometry().height();
    EXPECT_GT(window.view()->height(), window.height());
    auto* scroll = window.findChild<ScrollColumn*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->scrolls());
    WidgetShots::grab(&window, QStringLiteral("settings-presets-short-screen"));

    // The general tab is shorter; on a roomy screen the window follows it and scrolls nothing.
    window.screenFit().setArea({});
    model().setSettingsTab(SettingsTab::general);
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        WidgetShots::settle();
        return window.size() == window.view()->size();
    }));
    EXPECT_FALSE(scroll->scrolls());
    EXPECT_TRUE(window.screen()->availableGeometry().contains(window.frameGeometry()));
}

namespace {

// Where the window lies and where the list's buttons lie on the screen: what a pointer aims at.
struct Placement {
    QRect frame;
    QPoint up;
    QPoint add;

    bool operator==(const Placement&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placement& p)
{
    return out << p.frame.x() << "," << p.frame.y() << " " << p.frame.width() << "x" << p.frame.height() << " up at "
               << p.up.x() << "," << p.up.y() << " add at " << p.add.x() << "," << p.add.y();
}

Placement placementOf(SettingsWindow& window)
{
    WidgetShots::settle();
    const PresetsTab* tab = window.view()->presets();
    return {window.frameGeometry(), tab->upButton()->mapToGlobal(QPoint()), tab->addButton()->mapToGlobal(QPoint())};
}

RunSpec specOf(RunSpec::Kind kind)
{
    RunSpec spec;
    spec.durationKey = QStringLiteral("2");
    spec.kind = kind;
    spec.untilHour = 7;
    spec.untilMinute = 30;
    spec.customSeconds = 5400;
    spec.appBundleID = QStringLiteral("org.example.Editor");
    spec.appName = QStringLiteral("Editor");
    return spec;
}

} // namespace

// Once the window is open on the presets tab, selecting a preset of any kind, changing its kind and
// its conditions, undoing and redoing all that, and emptying the list keep the window and the
// list's buttons where they are: the editor lies in a column of its own height. Only another tab
// may give the window another size.
TEST_F(SettingsWindowTest, TheWindowHoldsStillWhilePresetsAreSelectedAndEdited)
{
    m_apps.apps = {FakeRunningApps::app(4242, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"))};
    SettingsWindowHost& host = makeHost();
    const std::pair<const char*, RunSpec::Kind> kinds[] = {{"duration", RunSpec::Kind::duration},
                                                           {"until a time", RunSpec::Kind::until},
                                                           {"typed", RunSpec::Kind::custom},
                                                           {"watch an application", RunSpec::Kind::watch},
                                                           {"no end", RunSpec::Kind::infinite}};
    QList<std::pair<const char*, QUuid>> presets;
    for (const auto& [name, kind] : kinds)
        presets.append(
            {name, model().addPreset(QString::fromUtf8(name), QStringLiteral("coffee"), specOf(kind), nullptr)});
    model().openPresetEditor(presets.first().second);
    SettingsWindow& window = host.makeSettingsWindow();
    // A desktop's free room, not the small screen of the offscreen platform.
    window.screenFit().setArea([](const QWidget&) { return QRect(0, 0, 1366, 740); });
    host.showSettings();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PresetsTab* tab = window.view()->presets();
    const Placement opened = placementOf(window);

    for (const auto& [name, id] : presets) {
        SCOPED_TRACE(name);
        const auto row = std::find_if(tab->rows().cbegin(), tab->rows().cend(),
                                      [id = id](PresetListRow* r) { return r->preset().id == id; });
        ASSERT_NE(row, tab->rows().cend());
        QTest::mouseClick(*row, Qt::LeftButton);
        ASSERT_EQ(tab->editor()->presetId(), id);
        EXPECT_EQ(placementOf(window), opened);
        EXPECT_EQ(tab->editor()->sizeHint().height(), tab->editorArea()->height()) << "no room left, none lacking";
    }

    // The same preset edited: its kind, then its conditions; the rows below the time stay put too.
    model().setSelectedPresetID(presets.first().second);
    PresetEditor* editor = tab->editor();
    EXPECT_EQ(placementOf(window), opened);
    const QPoint display = editor->displayChoice()->mapToGlobal(QPoint());
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"until a time", [&] { editor->untilItem()->trigger(); }},
        {"typed", [&] { editor->customItem()->trigger(); }},
        {"watch an application",
         [&] {
             Q_EMIT editor->appsMenu()->aboutToShow();
             editor->appsMenu()->actions().first()->trigger();
         }},
        {"no end", [&] { editor->infiniteItem()->trigger(); }},
        {"a duration", [&] { QTest::mouseClick(editor->durationTiles().at(4), Qt::LeftButton); }},
        {"conditions",
         [&] {
             QTest::mouseClick(editor->conditions()->changeButton(), Qt::LeftButton);
             editor->conditions()->editor()->whileOnPower()->click();
             editor->conditions()->editor()->battery()->click();
             QTest::mouseClick(editor->conditions()->changeButton(), Qt::LeftButton);
         }},
    };
    for (const auto& [name, change] : edits) {
        SCOPED_TRACE(name);
        change();
        EXPECT_EQ(placementOf(window), opened);
        EXPECT_EQ(editor->displayChoice()->mapToGlobal(QPoint()), display);
    }
    ASSERT_EQ(tab->editor(), editor);
    QUndoStack* undo = window.undoStack();
    ASSERT_EQ(undo->count(), 7);
    for (int i = 0; i < 7; ++i) {
        undo->undo();
        EXPECT_EQ(placementOf(window), opened) << "undo " << i;
    }
    for (int i = 0; i < 7; ++i) {
        undo->redo();
        EXPECT_EQ(placementOf(window), opened) << "redo " << i;
    }

    // No preset left: the invitation takes the editor's place; a new preset takes it back.
    for (const auto& preset : model().presets())
        model().deletePreset(preset, undo);
    ASSERT_EQ(tab->editor(), nullptr);
    EXPECT_EQ(placementOf(window), opened);
    QTest::mouseClick(tab->addButton(), Qt::LeftButton);
    ASSERT_NE(tab->editor(), nullptr);
    EXPECT_EQ(placementOf(window), opened);

    // Another tab is something new: it takes its own size, and the presets tab its own again.
    model().setSettingsTab(SettingsTab::general);
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        WidgetShots::settle();
        return window.size() == window.view()->size() && window.view()->page(SettingsTab::general)->isVisible();
    }));
    model().setSettingsTab(SettingsTab::presets);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return placementOf(window) == opened; })) << placementOf(window);
}
