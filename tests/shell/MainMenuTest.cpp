/*
 * Drives the menu bar with real clicks and key presses: the fixed commands, the preset items made
 * from the model, and undo and redo, whose target depends on the focus. A test that uses the model
 * calls makeModel first, then makeMenu, and showInWindow only after that, because it takes the
 * menu's bar. The settings window comes from a host of its own and holds the undo stack for preset
 * changes. Key presses need an active window, so the tests wait for that before they type.
 */
#include "WindowHarness.h"

#include "model/AppInfo.h"
#include "model/L.h"
#include "presets/PresetEditor.h"
#include "presets/PresetsTab.h"
#include "services/LoginItem.h"
#include "services/PushSender.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "shell/MenuAction.h"
#include "shell/PresetMenu.h"
#include "shell/SettingsWindow.h"
#include "ui/ActionButton.h"
#include "ui/QuietFocusWindow.h"
#include "ui/SubmitField.h"
#include "ui/WidgetShots.h"
#include "update/UpdateChecker.h"
#include "update/Website.h"

#include <QLineEdit>
#include <QTest>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// Takes a separator's place in lists of titles, so that its position can be compared like a text.
const QString separator = QStringLiteral("---");

class MainMenuTest : public WindowHarness {
protected:
    void TearDown() override
    {
        // The host goes before the services its options were built from, and the main window
        // before the menu whose bar it was given.
        m_host.reset();
        m_services.reset();
        m_window.reset();
        m_menu.reset();
        WindowHarness::TearDown();
    }

    MainMenu& makeMenu()
    {
        // The hook only counts, so a test can see that the settings were asked for without a
        // window opening.
        m_menu = std::make_unique<MainMenu>(model(), MainMenu::Hooks{[this] { ++m_settingsShows; }});
        return *m_menu;
    }
    // The menu in a shown, active main window, so that its shortcuts answer.
    MainWindow& showInWindow()
    {
        MainWindow::Options options(screens(m_notifier));
        options.hooks.trayAvailable = [] { return true; };
        m_window = std::make_unique<MainWindow>(model(), options);
        m_window->setMenuBar(m_menu->menuBar());
        m_window->showWindow();
        // EXPECT, not ASSERT: googletest's fatal checks can only be used in functions that return
        // void.
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        return *m_window;
    }

    static UserPreset preset(const QString& name, const char* durationKey)
    {
        UserPreset p;
        p.name = name;
        p.icon = QStringLiteral("coffee");
        p.spec.durationKey = QString::fromLatin1(durationKey);
        return p;
    }
    void setPresets(int count)
    {
        QList<UserPreset> list;
        // Names run P1, P2 and so on, and the duration keys alternate between "1" and "2".
        // Neighbours therefore have different specs, and a comparison with lastRunSpec tells which
        // of two presets ran.
        for (int i = 0; i < count; ++i)
            list << preset(QStringLiteral("P%1").arg(i + 1), i % 2 ? "2" : "1");
        // Passed without an undo stack, so the preparation leaves no step that a later undo would
        // take back.
        model().setPresets(list, nullptr, QString());
    }

    QMenu& presetMenu()
    {
        QMenu* menu = m_menu->presetMenu();
        // Emitted by hand to do what opening the menu does without showing it. Tests that read
        // m_menu's preset menu directly check instead that its items are right before it is
        // opened.
        Q_EMIT menu->aboutToShow();
        return *menu;
    }
    static QStringList titles(const QMenu& menu)
    {
        QStringList list;
        for (const QAction* action : menu.actions())
            list << (action->isSeparator() ? separator : action->text());
        return list;
    }
    // The bar's order is 0 application, 1 edit, 2 presets, 3 window, 4 help.
    static QMenu* topMenu(MainMenu& menu, int index) { return menu.menuBar()->actions().at(index)->menu(); }

    // The settings window's host, with services of its own.
    SettingsWindowHost& settingsHost()
    {
        m_services = std::make_unique<SettingsServices>();
        m_host = std::make_unique<SettingsWindowHost>(
            model(), SettingsWindow::Options{
                         {m_services->login, m_services->push, m_notifier, m_services->checker, m_apps}, false});
        return *m_host;
    }

    // The presets 会議 and a nameless one in the shown settings window, after 削除 of 会議: the
    // nameless one is selected and its name field has the keyboard.
    SettingsWindow& deleteBesideANamelessPreset()
    {
        SettingsWindowHost& host = settingsHost();
        model().setPresets({preset(QStringLiteral("会議"), "1"), preset(QString(), "2")}, nullptr, QString());
        // Opens the editor on 会議, so the delete button clicked below removes that preset and
        // leaves the nameless one.
        model().openPresetEditor(model().presets().first().id);
        host.showSettings();
        SettingsWindow& settings = *host.window();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&settings));
        WidgetShots::settle();
        QTest::mouseClick(settings.view()->presets()->editor()->deleteButton(), Qt::LeftButton);
        WidgetShots::settle();
        return settings;
    }
    static QLineEdit* nameField(SettingsWindow& settings) { return settings.view()->presets()->editor()->nameField(); }
    // A key pressed as the keyboard delivers it: to the focused widget, shortcuts asked first.
    static void press(Qt::KeyboardModifiers modifiers, Qt::Key key = Qt::Key_Z)
    {
        // There has to be an active window with a focused widget, since focusWidget() is null
        // otherwise.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        WidgetShots::settle();
    }
    QStringList presetNames()
    {
        QStringList names;
        for (const UserPreset& p : model().presets())
            names << p.name;
        return names;
    }
    // Opens the Edit menu from the main window's menu bar, as the user does.
    QMenu* openEditMenu(MainWindow& main)
    {
        // Makes the settings window inactive, so a name still being typed there is committed; a
        // test about uncommitted typing cannot come through here.
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
        QMenuBar* bar = m_menu->menuBar();
        QAction* edit = bar->actions().at(1);
        // The position is in the bar's own coordinates, at the middle of the Edit title.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit).center());
        EXPECT_TRUE(TestEnv::waitUntil([&] { return edit->menu()->isVisible(); }));
        return edit->menu();
    }

    // Keeps the three services together, so they can be created before the host and destroyed
    // after it.
    struct SettingsServices {
        LoginItem login;
        PushSender push;
        UpdateChecker checker;
    };

    std::unique_ptr<MainMenu> m_menu;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<SettingsServices> m_services;
    std::unique_ptr<SettingsWindowHost> m_host;
    int m_settingsShows = 0;
};

} // namespace

TEST_F(MainMenuTest, MenusInOrderWithTheEditAndWindowCommands)
{
    makeModel();
    MainMenu& menu = makeMenu();
    QStringList bar;
    for (const QAction* top : menu.menuBar()->actions())
        bar << top->text();
    EXPECT_EQ(bar, (QStringList{AppInfo::name(), L(QStringLiteral("編集")), L(QStringLiteral("プリセット")),
                                L(QStringLiteral("ウインドウ")), L(QStringLiteral("ヘルプ"))}));

    struct Item {
        const char* title;
        QKeySequence key;
    };
    const QList<Item> edit{{"取り消す", QKeySequence(QStringLiteral("Ctrl+Z"))},
                           {"やり直す", QKeySequence(QStringLiteral("Ctrl+Shift+Z"))},
                           {"---", {}},
                           {"カット", QKeySequence(QStringLiteral("Ctrl+X"))},
                           {"コピー", QKeySequence(QStringLiteral("Ctrl+C"))},
                           {"ペースト", QKeySequence(QStringLiteral("Ctrl+V"))},
                           {"すべてを選択", QKeySequence(QStringLiteral("Ctrl+A"))}};
    const QList<Item> window{{"しまう", QKeySequence(QStringLiteral("Ctrl+M"))},
                             {"閉じる", QKeySequence(QStringLiteral("Ctrl+W"))}};
    // Only the Edit and Window menus have a fixed list here; the number of items is asserted first
    // because the loop indexes both lists.
    for (const auto& [menuIndex, items] : {std::pair{1, edit}, std::pair{3, window}}) {
        const QList<QAction*> actions = topMenu(menu, menuIndex)->actions();
        ASSERT_EQ(actions.size(), items.size());
        for (int i = 0; i < items.size(); ++i) {
            const QString expected = QString::fromUtf8(items[i].title);
            // The separator's mark is compared as it stands; the other titles are looked up
            // through L, as the menu's are.
            EXPECT_EQ(actions[i]->isSeparator() ? separator : actions[i]->text(),
                      expected == separator ? expected : L(expected));
            EXPECT_EQ(actions[i]->shortcut(), items[i].key) << expected.toStdString();
        }
    }
}

TEST_F(MainMenuTest, StandardMenusConfigPointsAtTheWebsite)
{
    int shows = 0;
    const StandardMenus::Config config = MainMenu::standardMenusConfig([&shows] { ++shows; });
    EXPECT_EQ(config.appName, AppInfo::name());
    EXPECT_EQ(config.version, AppInfo::version());
    // The three are optionals and are dereferenced below, so the test stops here if one is empty.
    ASSERT_TRUE(config.help && config.report && config.website);
    EXPECT_EQ(config.help->kind, StandardMenus::Help::Kind::web);
    EXPECT_EQ(config.help->url, Website::url(QStringLiteral("/apps/tavrel/help/")));
    EXPECT_EQ(config.report->kind, StandardMenus::Report::Kind::web);
    EXPECT_EQ(config.report->url.toString(), QStringLiteral("https://%1/contact/?type=bug").arg(Website::host()));
    EXPECT_EQ(*config.website, Website::url(QStringLiteral("/apps/tavrel/")));
    EXPECT_TRUE(config.checkForUpdates);
    EXPECT_FALSE(config.palette.has_value());
    config.showSettings();
    EXPECT_EQ(shows, 1);

    // An empty callback has to stay empty in the config, so that a caller can tell there are no
    // settings to show.
    EXPECT_FALSE(MainMenu::standardMenusConfig({}).showSettings);
}

TEST_F(MainMenuTest, SettingsItemOfTheApplicationMenuShowsTheSettings)
{
    makeModel();
    MainMenu& menu = makeMenu();
    // Searched by its text, so the test does not depend on where in the menu the item stands.
    QAction* settings = nullptr;
    for (QAction* item : topMenu(menu, 0)->actions()) {
        if (item->text() == L(QStringLiteral("設定…")))
            settings = item;
    }
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    settings->trigger();
    EXPECT_EQ(m_settingsShows, 1);
}

TEST_F(MainMenuTest, NoPresetsOffersOnlyTheEditor)
{
    makeModel();
    makeMenu();
    QMenu& menu = presetMenu();
    EXPECT_EQ(titles(menu), (QStringList{L(QStringLiteral("まだプリセットはありません")), separator,
                                         L(QStringLiteral("プリセットを編集…"))}));
    // The first entry only says that there are no presets, so it must not be selectable.
    EXPECT_FALSE(menu.actions()[0]->isEnabled());

    int shown = 0;
    model().setOnShowSettings([&shown] { ++shown; });
    // The last item has to do both: choose the presets tab in the model and ask for the settings
    // window.
    menu.actions().last()->trigger();
    EXPECT_EQ(model().settingsTab(), SettingsTab::presets);
    EXPECT_EQ(shown, 1);
}

TEST_F(MainMenuTest, TenPresetsInOrderOnlyTheFirstNineWithAltKeys)
{
    makeModel();
    makeMenu();
    setPresets(10);
    const QList<UserPreset> presets = model().presets();
    const QList<QAction*> items = presetMenu().actions();
    // Ten presets, one separator and the item that opens the editor.
    ASSERT_EQ(items.size(), 12);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->text(), presets[i].displayName());
        EXPECT_EQ(items[i]->toolTip(), presets[i].spec.summary());
        EXPECT_EQ(MenuActions::of(items[i]), MenuAction::startPresetFromMenu);
        // The tag is the preset's position in the list, the same number startPresetFromMenu takes.
        EXPECT_EQ(MenuActions::tag(items[i]), i);
        // i = 8 gets Alt+9; i = 9 gets an empty sequence, because there is no single digit left
        // for a tenth preset.
        const QKeySequence key = i < 9 ? QKeySequence(QStringLiteral("Alt+%1").arg(i + 1)) : QKeySequence();
        EXPECT_EQ(items[i]->shortcut(), key);
    }
    EXPECT_TRUE(items[10]->isSeparator());
}

TEST_F(MainMenuTest, PresetNamesShowTheirAmpersandAndFollowChanges)
{
    makeModel();
    MainMenu& menu = makeMenu();
    model().setPresets({preset(QStringLiteral("R&D"), "1")}, nullptr, QString());
    // Qt takes a single & in an action's text as the mark of a mnemonic and does not show it;
    // doubled, it shows as one.
    EXPECT_EQ(menu.presetMenu()->actions()[0]->text(), QStringLiteral("R&&D"));

    model().setPresets({preset(QStringLiteral("朝"), "1"), preset(QStringLiteral("夜"), "2")}, nullptr, QString());
    // Read without aboutToShow, so the items must have followed the change of the model by
    // themselves. The first two are taken, which leaves out the separator and the editor's item.
    EXPECT_EQ(titles(*menu.presetMenu()).mid(0, 2), (QStringList{QStringLiteral("朝"), QStringLiteral("夜")}));
}

TEST_F(MainMenuTest, ItemStartsItsPresetOnlyWhileStartingIsAllowed)
{
    makeModel();
    MainMenu& menu = makeMenu();
    setPresets(2);
    PresetMenu& presets = menu.presets();

    presets.startPresetFromMenu(2); // a tag from a menu opened before a preset went away
    // With two presets only 0 and 1 are valid, so a tag past the end and a negative one must both
    // start nothing.
    presets.startPresetFromMenu(-1);
    EXPECT_EQ(model().phase(), Phase::setup);

    presetMenu().actions()[1]->trigger();
    ASSERT_EQ(model().phase(), Phase::running);
    EXPECT_EQ(model().lastRunSpec(), model().presets()[1].spec);
    EXPECT_FALSE(presetMenu().actions()[0]->isEnabled());
    // Calls the slot directly, past the disabled item, so the refusal has to come from the method
    // itself. The last spec is still that of the second preset.
    presets.startPresetFromMenu(0);
    EXPECT_EQ(model().lastRunSpec(), model().presets()[1].spec);

    model().finish(FinishReason::user);
    model().backToSetup();
    EXPECT_TRUE(menu.presetMenu()->actions()[0]->isEnabled()) << "enabled again without opening the menu";

    model().setLidGuard(true); // busy until the administrator step answers
    ASSERT_TRUE(model().isBusy());
    EXPECT_FALSE(menu.presetMenu()->actions()[0]->isEnabled());
    // Refused while busy as well, although the phase is setup, in which a preset could otherwise
    // start.
    presets.startPresetFromMenu(0);
    EXPECT_EQ(model().phase(), Phase::setup);
}

TEST_F(MainMenuTest, AltDigitStartsAPresetUnlessATextFieldHasTheFocus)
{
    makeModel();
    makeMenu();
    setPresets(2);
    MainWindow& window = showInWindow();

    // A second window with nothing but a text field, so the key arrives while a field has the
    // focus and must leave the phase at setup.
    QuietFocusWindow other;
    auto* field = new QLineEdit(&other);
    (new QVBoxLayout(&other))->addWidget(field);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return field->hasFocus(); }));
    QTest::keyClick(field, Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(model().phase(), Phase::setup);

    other.hide();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The same kind of key, now with the main window active, has to start the second preset.
    QTest::keyClick(&window, Qt::Key_2, Qt::AltModifier);
    ASSERT_EQ(model().phase(), Phase::running);
    EXPECT_EQ(model().lastRunSpec(), model().presets()[1].spec);
}

TEST_F(MainMenuTest, EditCommandsGoToTheFocusedFieldElseTheWindowsUndo)
{
    // Neither a model nor a menu is made: editCommand is static and finds its target from the
    // focus alone.
    QuietFocusWindow window;
    // Only its parent ties the stack to the window. The window is on the test's stack and deletes
    // its children, and the undo stack deletes the command pushed to it.
    auto* undo = new QUndoStack(&window);
    auto* field = new QLineEdit(QStringLiteral("abc"), &window);
    auto* button = new QWidget(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(button);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return field->hasFocus(); }));
    MainMenu::editCommand("selectAll");
    EXPECT_EQ(field->selectedText(), QStringLiteral("abc"));

    int undone = 0;
    struct Count : QUndoCommand {
        int& count;
        explicit Count(int& c) : count(c) {}
        // Pushing calls redo(), which does nothing by default, so the count stays 0 until the
        // command is undone.
        void undo() override { ++count; }
    };
    undo->push(new Count(undone));
    // The window itself takes the focus from the field, so the undo has no field to go to and must
    // reach the stack.
    window.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return window.focusWidget() == &window; }));
    MainMenu::editCommand("undo");
    EXPECT_EQ(undone, 1);
}

// The presets tab's steps are undone from the settings window, by Ctrl+Z and by the Edit menu of
// the main window's menu bar, whose click brings the main window to the front; the items say which
// step they undo or redo.
TEST_F(MainMenuTest, UndoAndRedoActOnTheSettingsWindowUnderTheStepsName)
{
    makeModel();
    setPresets(2);
    MainMenu& menu = makeMenu();
    MainWindow& main = showInWindow();
    SettingsWindowHost& host = settingsHost();
    // A copy taken before the deletion, to compare the restored preset with.
    const UserPreset first = model().presets().first();
    model().openPresetEditor(first.id);
    host.showSettings();
    SettingsWindow& settings = *host.window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));
    WidgetShots::settle();

    QTest::mouseClick(settings.view()->presets()->editor()->deleteButton(), Qt::LeftButton);
    ASSERT_EQ(model().presets().size(), 1);
    WidgetShots::settle();
    // Sent to the settings window itself, not to a field; the next test covers the keys typed in a
    // field.
    QTest::keyClick(&settings, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(model().presets().size(), 2);
    QTest::keyClick(&settings, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(model().presets().size(), 1);

    // The user goes to the main window's menu bar.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QMenuBar* bar = menu.menuBar();
    QAction* edit = bar->actions().at(1);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit).center());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return edit->menu()->isVisible(); }));
    EXPECT_EQ(menu.undoItem()->text(), QStringLiteral("「プリセットの削除」を取り消す"));
    EXPECT_EQ(menu.redoItem()->text(), QStringLiteral("やり直す"));
    menu.undoItem()->trigger();
    // Triggering the action from code does not close the open menu, and the later click on the bar
    // needs it closed.
    edit->menu()->hide();
    // The second element is compared with itself; the check is that there are two presets again
    // and that the deleted one is back in first place, unchanged.
    EXPECT_EQ(model().presets(), (QList<UserPreset>{first, model().presets().at(1)}));
    // Index 0 means that no step is left to undo, while the deletion can still be redone.
    EXPECT_EQ(settings.undoStack()->index(), 0);

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit).center());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return edit->menu()->isVisible(); }));
    // The names have changed places: with nothing to undo that item has its plain name, and the
    // redo item now names the deletion.
    EXPECT_EQ(menu.undoItem()->text(), QStringLiteral("取り消す"));
    EXPECT_EQ(menu.redoItem()->text(), QStringLiteral("「プリセットの削除」をやり直す"));
    edit->menu()->hide();
}

// A text field takes Ctrl+Z and Ctrl+Shift+Z for itself: while it has no typing of its own to
// take back or forward, the keys undo and redo the window's steps.
TEST_F(MainMenuTest, UndoKeysReachTheWindowsStepsWhileTheFocusedFieldHasNothingOfItsOwn)
{
    makeModel();
    makeMenu();
    showInWindow();
    SettingsWindow& settings = deleteBesideANamelessPreset();
    QLineEdit* field = nameField(settings);
    ASSERT_EQ(presetNames(), QStringList{QString()});
    // The keys below go to whichever widget has the focus, so this has to be the name field for
    // the test to mean anything.
    ASSERT_EQ(QApplication::focusWidget(), field);

    press(Qt::ControlModifier);
    EXPECT_EQ(presetNames(), (QStringList{QStringLiteral("会議"), QString()}));
    press(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(presetNames(), QStringList{QString()});
    ASSERT_EQ(QApplication::focusWidget(), field);

    // Typing of the field's own is taken back and forward first, then the window's step.
    QTest::keyClicks(field, QStringLiteral("asa"));
    // The letters were typed in one go, so QLineEdit takes all three back in one step. The preset
    // names do not change, because the typing was never stored.
    press(Qt::ControlModifier);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(presetNames(), QStringList{QString()});
    press(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QStringLiteral("asa"));
    EXPECT_EQ(presetNames(), QStringList{QString()});
    // The first press takes back "asa"; the second finds the field with nothing left to undo and
    // takes back the deletion.
    press(Qt::ControlModifier);
    press(Qt::ControlModifier);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(presetNames(), (QStringList{QStringLiteral("会議"), QString()}));
    EXPECT_EQ(settings.undoStack()->index(), 0);

    // Typing that is stored has become the window's step: the keys take the stored name back.
    QTest::keyClicks(field, QStringLiteral("asa"));
    // Return stores the typed name in the preset, which puts a step on the window's stack.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(presetNames(), (QStringList{QStringLiteral("会議"), QStringLiteral("asa")}));
    press(Qt::ControlModifier);
    // Only the name is taken back; 会議, restored by the earlier undo, stays. The field has to show
    // the stored name again.
    EXPECT_EQ(presetNames(), (QStringList{QStringLiteral("会議"), QString()}));
    EXPECT_EQ(field->text(), QString());
    press(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(presetNames(), (QStringList{QStringLiteral("会議"), QStringLiteral("asa")}));
    EXPECT_EQ(field->text(), QStringLiteral("asa"));
}

// The Edit menu says and does what the keys do: the window's step while the focused field has
// no typing of its own, else only "取り消す", which takes the typing back.
TEST_F(MainMenuTest, EditMenuUndoesWhatTheKeysUndo)
{
    makeModel();
    MainMenu& menu = makeMenu();
    MainWindow& main = showInWindow();
    SettingsWindow& settings = deleteBesideANamelessPreset();
    QLineEdit* field = nameField(settings);
    ASSERT_EQ(QApplication::focusWidget(), field);

    // The click makes the main window active, yet the item has to name the settings window's step.
    QMenu* edit = openEditMenu(main);
    EXPECT_EQ(menu.undoItem()->text(), QStringLiteral("「プリセットの削除」を取り消す"));
    menu.undoItem()->trigger();
    edit->hide();
    EXPECT_EQ(presetNames(), (QStringList{QStringLiteral("会議"), QString()}));
    edit = openEditMenu(main);
    EXPECT_EQ(menu.redoItem()->text(), QStringLiteral("「プリセットの削除」をやり直す"));
    menu.redoItem()->trigger();
    edit->hide();
    EXPECT_EQ(presetNames(), QStringList{QString()});

    // Leaving the window commits what was typed, so the typing is looked at in the window.
    settings.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(field, QStringLiteral("asa"));
    // Asks for the names directly, since opening the menu would leave the settings window and
    // commit the typing.
    menu.nameUndoItems();
    // The deletion is still on the stack, but the typing comes first and has no name of its own to
    // show.
    EXPECT_EQ(menu.undoItem()->text(), QStringLiteral("取り消す"));
    MainMenu::editCommand("undo");
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(presetNames(), QStringList{QString()});
    // With the typing taken back, the item names the window's step again.
    menu.nameUndoItems();
    EXPECT_EQ(menu.undoItem()->text(), QStringLiteral("「プリセットの削除」を取り消す"));
    EXPECT_EQ(menu.redoItem()->text(), QStringLiteral("やり直す"));
    // Brings the typing back into the field only; the stored name stays empty.
    MainMenu::editCommand("redo");
    EXPECT_EQ(field->text(), QStringLiteral("asa"));
    EXPECT_EQ(presetNames(), QStringList{QString()});
}

// On Wayland the window the click on the menu bar leaves commits a typed name after the menu has
// opened: the items follow that step instead of offering one that is gone.
TEST_F(MainMenuTest, EditMenuNamesTheStepsMadeWhileItIsOpen)
{
    makeModel();
    MainMenu& menu = makeMenu();
    MainWindow& main = showInWindow();
    SettingsWindow& settings = deleteBesideANamelessPreset();
    // Leaves the deletion as a step to redo, with 会議 back at position 0 and the nameless preset at
    // 1.
    settings.undoStack()->undo();

    QMenu* edit = openEditMenu(main);
    ASSERT_EQ(menu.redoItem()->text(), QStringLiteral("「プリセットの削除」をやり直す"));
    UserPreset renamed = model().presets().at(1);
    renamed.name = QStringLiteral("朝");
    // Makes a new step while the menu is open. A push on a QUndoStack drops the steps that were
    // undone, so the deletion can no longer be redone and the redo item returns to its plain name.
    model().updatePreset(renamed, settings.undoStack(), QStringLiteral("名前の変更"));
    EXPECT_EQ(menu.undoItem()->text(), QStringLiteral("「名前の変更」を取り消す"));
    EXPECT_EQ(menu.redoItem()->text(), QStringLiteral("やり直す"));
    edit->hide();
}

// Closed to the menu bar, the main window hides the menu bar and its shortcuts with it; the keys
// still undo and redo the settings window's steps.
TEST_F(MainMenuTest, UndoKeysAnswerWhileTheMainWindowIsClosedToTheMenuBar)
{
    makeModel();
    makeMenu();
    MainWindow& main = showInWindow();
    SettingsWindow& settings = deleteBesideANamelessPreset();
    // Closing the main window may change which window is active, so the settings window is
    // activated again and the focus checked before the keys are pressed.
    main.closeToTray();
    settings.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));
    ASSERT_EQ(QApplication::focusWidget(), nameField(settings));

    press(Qt::ControlModifier);
    EXPECT_EQ(presetNames(), (QStringList{QStringLiteral("会議"), QString()}));
    press(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(presetNames(), QStringList{QString()});
    settings.setFocus(Qt::OtherFocusReason); // no field: the key goes to the window
    // press sends the key to the focus widget, so the change of focus has to be complete first.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::focusWidget() == &settings; }));
    press(Qt::ControlModifier);
    EXPECT_EQ(presetNames(), (QStringList{QStringLiteral("会議"), QString()}));
}
