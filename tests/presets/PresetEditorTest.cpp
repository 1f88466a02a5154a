/*
 * Drives the preset editor inside a real tab and window, and checks each edit at three ends: the
 * model's preset, the undo stack and what the widgets show. A test makes a model, puts presets
 * into it, calls showTab through the harness and then works the controls by clicks, key events or
 * triggered actions. The model, window, tab and undo stack are shared by the steps of a test, and
 * showTab replaces the last three. Tests that type must activate the window first, since the
 * fields store their text on Return or when focus leaves. Loops over several cases delete the
 * saved presets and drop the window between rounds.
 */
#include "PresetsTabHarness.h"

#include "model/Fmt.h"
#include "presets/PresetTile.h"
#include "support/FakeRunningApps.h"
#include "ui/ActionButton.h"
#include "ui/ConditionsEditor.h"
#include "ui/ConditionsField.h"
#include "ui/DimMinutesMenu.h"
#include "ui/SubmitField.h"
#include "ui/SwitchToggle.h"
#include "ui/TextLabel.h"
#include "ui/Themed.h"

#include <QCheckBox>
#include <QMenu>
#include <QTimeEdit>

#include <functional>

namespace {

// Helpers for a tab that shows a single preset. They lean on m_tab and m_undo from the harness,
// which are null until showTab has run, so editorFor or showTab comes before any look at the
// editor or the undo stack.
class PresetEditorTest : public PresetsTabHarness {
protected:
    // One preset of the given spec, selected and shown in the tab.
    PresetEditor& editorFor(AppModel& m, const RunSpec& spec, const QString& name = QStringLiteral("会議"))
    {
        // The preset goes in before showTab creates the undo stack, so step counts in the tests
        // start at zero and cover just what is done afterwards. The selection is also set before
        // the tab is built, which makes the tab come up with this preset's editor.
        m.addPreset(name, QStringLiteral("coffee"), spec, nullptr);
        m.setSelectedPresetID(m.presets().first().id);
        showTab(m);
        return *m_tab->editor();
    }

    // Returns a copy, so a value taken before an edit can be compared with one taken after it. It
    // needs at least one preset in the model; with several it reads the one at the top of the
    // list.
    UserPreset preset(const AppModel& m) const { return m.presets().first(); }

    // Key presses that carry the text, as an input method delivers what is typed.
    static void keyText(QWidget* widget, const QString& text)
    {
        // The key itself is unknown, so the field can act on the text alone, and a whole string
        // arrives in one event. This is how Japanese text gets in, which has no key codes of its
        // own. sendEvent returns after the field has handled it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &press);
    }

    // Types into a field over its text and presses Return.
    static void type(QLineEdit* field, const QString& text)
    {
        // Focus comes first so that Return and a later focus loss reach this field. Selecting
        // everything then makes the typed text replace the old text instead of joining it.
        field->setFocus();
        field->selectAll();
        // An event without text inserts nothing and would leave the selected text standing, so
        // clearing the field takes a real Delete.
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        keyText(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Finds a menu item by the value it carries rather than by its label or position, for example
    // 10 in the dim menu or a bundle ID in the applications menu. The first match wins, and null
    // means that no item carries the value.
    static QAction* itemWithData(QMenu* menu, const QVariant& data)
    {
        for (QAction* action : menu->actions()) {
            if (action->data() == data)
                return action;
        }
        return nullptr;
    }

    // Fills in the details of every kind, not just the chosen one. A test can then switch the kind
    // and see whether the editor picks up what the preset already holds: choosing an end time
    // gives the stored 7:30, and 3600 seconds shows as one hour.
    static RunSpec kindSpec(RunSpec::Kind kind)
    {
        RunSpec spec = durationSpec(QStringLiteral("2"));
        spec.kind = kind;
        spec.untilHour = 7;
        spec.untilMinute = 30;
        spec.customSeconds = 3600;
        spec.appBundleID = QStringLiteral("org.example.Player");
        spec.appName = QStringLiteral("Player");
        return spec;
    }
};

} // namespace

// Each row names the expected undo text, the starting preset, one user action and a check of the
// result. The loop below puts all rows through the same sequence, so a new control needs a row and
// no new code.
TEST_F(PresetEditorTest, EveryControlIsOneUndoStepUnderItsName)
{
    // Set before any menu opens, because the applications menu takes its items from this list at
    // that moment.
    m_apps.apps = {FakeRunningApps::app(4242, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"))};
    RunSpec dimSpec = durationSpec(QStringLiteral("2"));
    // The display and dim rows start from a preset that already dims after 5 minutes. One of them
    // then has a number to remove, and the other has one to change to 10.
    dimSpec.dimMinutes = 5;

    struct Case {
        const char* action;
        RunSpec spec;
        std::function<void(PresetEditor&)> change;
        std::function<bool(const UserPreset&)> changed;
    };
    // Several rows share an action name because they reach the duration in different ways. A bare
    // number typed as a duration counts as minutes, so "90" gives 90 × 60 = 5400 seconds. Typing
    // the word for unlimited changes the kind to infinite and leaves the stored 3600 seconds
    // alone.
    const QList<Case> cases = {
        {"名前の変更", durationSpec("2"), [&](PresetEditor& e) { type(e.nameField(), QStringLiteral("発表")); },
         [](const UserPreset& p) { return p.name == QStringLiteral("発表"); }},
        {"アイコンの変更", durationSpec("2"),
         [](PresetEditor& e) { QTest::mouseClick(e.iconTiles().at(7), Qt::LeftButton); },
         [](const UserPreset& p) { return p.icon == QStringLiteral("terminal"); }},
        {"時間の変更", kindSpec(RunSpec::Kind::infinite),
         [](PresetEditor& e) { QTest::mouseClick(e.durationTiles().at(0), Qt::LeftButton); },
         [](const UserPreset& p) { return p.spec.kind == RunSpec::Kind::duration && p.spec.durationKey == "1"; }},
        {"時間の変更", durationSpec("2"), [](PresetEditor& e) { e.untilItem()->trigger(); },
         [](const UserPreset& p) {
             // durationSpec sets no end time, and the choice then ends at 18:00. The next row
             // starts with 7:30 stored and must keep it.
             return p.spec.kind == RunSpec::Kind::until && p.spec.untilHour == 18 && p.spec.untilMinute == 0;
         }},
        {"時間の変更", kindSpec(RunSpec::Kind::duration), [](PresetEditor& e) { e.untilItem()->trigger(); },
         [](const UserPreset& p) {
             return p.spec.kind == RunSpec::Kind::until && p.spec.untilHour == 7 && p.spec.untilMinute == 30;
         }},
        {"時間の変更", durationSpec("2"), [](PresetEditor& e) { e.customItem()->trigger(); },
         [](const UserPreset& p) { return p.spec.kind == RunSpec::Kind::custom && p.spec.customSeconds == 5400; }},
        {"時間の変更", durationSpec("2"),
         [](PresetEditor& e) {
             // Emitting the signal by hand fills the menu as an opening would, without putting a
             // popup on the screen. Without it there would be no item to find on the next line.
             Q_EMIT e.appsMenu()->aboutToShow();
             itemWithData(e.appsMenu(), QStringLiteral("org.example.Editor"))->trigger();
         },
         [](const UserPreset& p) {
             // The name is stored beside the ID, so the preset can still name its application when
             // that is no longer running.
             return p.spec.kind == RunSpec::Kind::watch && p.spec.appBundleID == "org.example.Editor" &&
                    p.spec.appName == "Editor";
         }},
        {"時間の変更", durationSpec("2"), [](PresetEditor& e) { e.infiniteItem()->trigger(); },
         [](const UserPreset& p) { return p.spec.kind == RunSpec::Kind::infinite; }},
        {"時間の変更", kindSpec(RunSpec::Kind::custom), [&](PresetEditor& e) { type(e.customField(), "90"); },
         [](const UserPreset& p) { return p.spec.kind == RunSpec::Kind::custom && p.spec.customSeconds == 5400; }},
        {"時間の変更", kindSpec(RunSpec::Kind::custom), [&](PresetEditor& e) { type(e.customField(), "無制限"); },
         [](const UserPreset& p) { return p.spec.kind == RunSpec::Kind::infinite && p.spec.customSeconds == 3600; }},
        {"時刻の変更", kindSpec(RunSpec::Kind::until), [](PresetEditor& e) { e.timeField()->setTime(QTime(8, 15)); },
         [](const UserPreset& p) {
             // One setTime call moves both hour and minute, from 7:30 to 8:15, and the pair has to
             // land in a single undo step.
             return p.spec.kind == RunSpec::Kind::until && p.spec.untilHour == 8 && p.spec.untilMinute == 15;
         }},
        {"ディスプレイの変更", dimSpec,
         [](PresetEditor& e) { QTest::mouseClick(e.displayChoice()->segments().at(1), Qt::LeftButton); },
         [](const UserPreset& p) { return !p.spec.preventDisplay && !p.spec.dimMinutes; }},
        {"暗くするまでの分の変更", dimSpec, [](PresetEditor& e) { itemWithData(e.dimMenu()->menu(), 10)->trigger(); },
         [](const UserPreset& p) { return p.spec.dimMinutes == 10; }},
        {"終わったらの変更", durationSpec("2"),
         [](PresetEditor& e) { QTest::mouseClick(e.thenChoice()->segments().at(2), Qt::LeftButton); },
         [](const UserPreset& p) { return p.spec.thenAction == QStringLiteral("sleep"); }},
        {"閉じたときの設定の変更", durationSpec("2"),
         [](PresetEditor& e) { QTest::mouseClick(e.lidSwitch(), Qt::LeftButton); },
         [](const UserPreset& p) { return p.spec.lid; }},
        {"条件の変更", durationSpec("2"),
         [](PresetEditor& e) {
             // The change button comes first because it brings up the editor that holds the
             // switch. Opening that editor must not count as a change, since the loop accepts
             // exactly one undo step for both clicks.
             QTest::mouseClick(e.conditions()->changeButton(), Qt::LeftButton);
             e.conditions()->editor()->whileOnPower()->click();
         },
         [](const UserPreset& p) { return p.spec.conditions && p.spec.conditions->whileOnPower; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Presets are saved to disk, so the file goes before the next model is made. Otherwise a
        // preset from the row before could turn up in a row that expects its own.
        QFile::remove(Paths::configDir() + QStringLiteral("presets.json"));
        AppModel& m = makeModel();
        PresetEditor& editor = editorFor(m, c.spec);
        // Qt gives keyboard focus to widgets of the active window, and the rows that type or lose
        // focus depend on it. Going on without it would yield misleading failures.
        ASSERT_TRUE(activate());
        const UserPreset before = preset(m);
        c.change(editor);
        const UserPreset after = preset(m);
        EXPECT_TRUE(c.changed(after));
        // Exactly one step: none would mean the edit can't be undone, and two would mean one
        // action needs two undos. The remaining checks of the row build on this step, hence the
        // assertion.
        ASSERT_EQ(m_undo->count(), 1);
        EXPECT_EQ(m_undo->text(0), QString::fromUtf8(c.action));
        // Whole presets are compared, not just the edited field, so an undo that leaves a side
        // effect behind fails too. Redo has to give back exactly the state after the edit.
        m_undo->undo();
        EXPECT_EQ(preset(m), before);
        m_undo->redo();
        EXPECT_EQ(preset(m), after);
        m_tab->setFocus(); // focus leaves the fields: nothing more to commit
        // Hiding is another moment at which pending text could be stored. The count must stay at
        // one although the field's text has already been committed by Return.
        m_window->hide();
        EXPECT_EQ(m_undo->count(), 1);
        // The tab was built on this row's model, so it goes before the next row makes another.
        m_window.reset();
    }
}

// Each click lands on the value the preset already has: icon tile 0 is the coffee icon from
// editorFor, duration tile 1 is key "2", and segment 0 stands for the display and end settings of
// a plain spec.
TEST_F(PresetEditorTest, ClickingWhatIsAlreadySelectedRecordsNothing)
{
    AppModel& m = makeModel();
    PresetEditor& editor = editorFor(m, durationSpec(QStringLiteral("2")));
    QTest::mouseClick(editor.iconTiles().at(0), Qt::LeftButton);
    QTest::mouseClick(editor.durationTiles().at(1), Qt::LeftButton);
    QTest::mouseClick(editor.displayChoice()->segments().at(0), Qt::LeftButton);
    QTest::mouseClick(editor.thenChoice()->segments().at(0), Qt::LeftButton);
    EXPECT_EQ(m_undo->count(), 0);
    // A checkable button may switch itself off when clicked again. The tile must stay both
    // selected and checked even though the model saw no change that would refresh it.
    EXPECT_TRUE(editor.iconTiles().at(0)->isSelected());
    EXPECT_TRUE(editor.iconTiles().at(0)->isChecked());
    EXPECT_FALSE(editor.iconTiles().at(1)->isChecked());
}

TEST_F(PresetEditorTest, ANameWithBlanksIsStoredTrimmedOnceAndAnUndoIsNotTypedBackIn)
{
    AppModel& m = makeModel();
    PresetEditor& editor = editorFor(m, durationSpec(QStringLiteral("2")), QString());
    ASSERT_TRUE(activate());
    EXPECT_TRUE(editor.nameField()->hasFocus()); // an unnamed preset asks for its name
    // Blanks of three sorts surround the name: an ideographic space, plain spaces and a tab. The
    // field is empty and focused already, so nothing has to be selected first.
    keyText(editor.nameField(), QStringLiteral("\u3000 会議\t "));
    QTest::keyClick(editor.nameField(), Qt::Key_Return);
    // The second Return meets a field whose text still differs from the stored name by its blanks.
    // The comparison must therefore use the trimmed text, or this would record a second step.
    QTest::keyClick(editor.nameField(), Qt::Key_Return);
    EXPECT_EQ(preset(m).name, QStringLiteral("会議"));
    // The model gets the trimmed name while the field keeps what was typed, so storing a name does
    // not rewrite the text under the cursor.
    EXPECT_EQ(editor.nameField()->text(), QStringLiteral("\u3000 会議\t "));
    ASSERT_EQ(m_undo->count(), 1);
    EXPECT_EQ(m_undo->text(0), QStringLiteral("名前の変更"));

    // The undo shows in the field and no later focus loss or disappearance stores the name again.
    m_undo->undo();
    EXPECT_EQ(preset(m).name, QString());
    EXPECT_EQ(editor.nameField()->text(), QString());
    // Three ways to store a name follow one another: focus loss, the direct call and hiding the
    // window. After the undo each must find nothing new in the field.
    m_tab->setFocus();
    editor.commitName();
    m_window->hide();
    EXPECT_EQ(preset(m).name, QString());
    // A name stored again would push a new step, which moves the index to 1 and discards the step
    // waiting to be redone. Index 0 with a redo available rules that out.
    EXPECT_EQ(m_undo->index(), 0);
    EXPECT_TRUE(m_undo->canRedo());
}

// Text is typed without Return, so it is still pending when the selection moves. It has to go to
// preset A, for which it was typed, and not to B, which is selected by the time the field is left.
TEST_F(PresetEditorTest, ANameTypedBeforeAnotherPresetIsSelectedStaysWithItsPreset)
{
    AppModel& m = makeModel();
    const QList<UserPreset> presets = addPresets(m, {"A", "B"});
    m.setSelectedPresetID(presets.at(0).id);
    showTab(m);
    ASSERT_TRUE(activate());
    PresetEditor* editor = m_tab->editor();
    editor->nameField()->setFocus();
    editor->nameField()->selectAll();
    keyText(editor->nameField(), QStringLiteral("会議"));
    // The change of selection itself must store the pending text. From here on the editor is asked
    // from the tab again, since the pointer taken above belongs to the time before the switch.
    m.setSelectedPresetID(presets.at(1).id);
    EXPECT_EQ(names(m), (QStringList{"会議", "B"}));
    EXPECT_EQ(m_tab->editor()->presetId(), presets.at(1).id);
    EXPECT_EQ(m_tab->editor()->nameField()->text(), QStringLiteral("B"));
    // The one step is A's new name; filling the field with B's name must not count as an edit.
    EXPECT_EQ(m_undo->count(), 1);
}

TEST_F(PresetEditorTest, TypedOwnDurationFillsTheFieldAndPreviewsTheText)
{
    AppModel& m = makeModel();
    PresetEditor& editor = editorFor(m, durationSpec(QStringLiteral("2")));
    editor.customItem()->trigger();
    // The preset held no duration of its own, and the choice starts it at 5400 seconds. The field
    // and the preview below show the same value in words.
    EXPECT_EQ(preset(m).spec.customSeconds, 5400);
    EXPECT_TRUE(editor.customLine()->isVisible());
    EXPECT_EQ(editor.customField()->text(), Fmt::jp(5400));
    EXPECT_EQ(editor.customPreview()->text(), QStringLiteral("= 1時間30分"));

    struct Preview {
        const char* text;
        const char* shown;
    };
    // The preview is a static function of the text, so these need no editor. "90" reads as 90
    // minutes, which is an hour and a half; "1h30" can't be read; zero, an empty text and the word
    // itself all mean unlimited.
    for (const Preview& p : {Preview{"90", "= 1時間30分"}, Preview{"1h30", "時間として読めません"},
                             Preview{"0", "無制限"}, Preview{"", "無制限"}, Preview{"無制限", "無制限"}})
        EXPECT_EQ(PresetEditor::customPreviewText(QString::fromUtf8(p.text)), QString::fromUtf8(p.shown)) << p.text;

    ASSERT_TRUE(activate());
    // The count of 1 below comes from choosing the item earlier. The unreadable text stays out of
    // the model, but the preview still reports on it.
    type(editor.customField(), QStringLiteral("1h30"));
    EXPECT_EQ(m_undo->count(), 1); // unreadable: nothing stored
    EXPECT_EQ(editor.customPreview()->text(), QStringLiteral("時間として読めません"));
    // 45 minutes × 60 = 2700 seconds, stored as the second step. A rejected text before it does
    // not block the next entry.
    type(editor.customField(), QStringLiteral("45m"));
    EXPECT_EQ(preset(m).spec.customSeconds, 2700);
    EXPECT_EQ(m_undo->count(), 2);
}

TEST_F(PresetEditorTest, DimMenuIsFadedUnlessTheDisplayDims)
{
    AppModel& m = makeModel();
    PresetEditor& editor = editorFor(m, durationSpec(QStringLiteral("2")));
    EXPECT_FALSE(editor.dimMenu()->isEnabled());
    EXPECT_DOUBLE_EQ(Themed::opacity(editor.dimMenu()), 0.4);
    // Segment 2 is the dimming choice. It brings a number of its own, 5, so the menu has something
    // to show as soon as it becomes available.
    QTest::mouseClick(editor.displayChoice()->segments().at(2), Qt::LeftButton);
    EXPECT_EQ(preset(m).spec.dimMinutes, 5);
    EXPECT_TRUE(editor.dimMenu()->isEnabled());
    EXPECT_DOUBLE_EQ(Themed::opacity(editor.dimMenu()), 1);
    WidgetShots::grab(m_window.get(), QStringLiteral("preset-editor-dim"));
    // The number goes from 5 to 15, is dropped with the move to segment 0, and starts again at 5
    // on the return to segment 2.
    itemWithData(editor.dimMenu()->menu(), 15)->trigger();
    QTest::mouseClick(editor.displayChoice()->segments().at(0), Qt::LeftButton);
    QTest::mouseClick(editor.displayChoice()->segments().at(2), Qt::LeftButton);
    EXPECT_EQ(preset(m).spec.dimMinutes, 5); // the earlier number is not kept
}

TEST_F(PresetEditorTest, StartAndDeleteAskNothingAndDeleteIsUndone)
{
    AppModel& m = makeModel();
    const QList<UserPreset> presets = addPresets(m, {"A", "B", "C"});
    // The middle preset is selected so that the selection after the deletion tells something: it
    // moves on to C, which takes B's place, and not back to A.
    m.setSelectedPresetID(presets.at(1).id);
    showTab(m);
    EXPECT_TRUE(m_tab->editor()->startButton()->isEnabled());
    QTest::mouseClick(m_tab->editor()->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(names(m), (QStringList{"A", "C"}));
    EXPECT_EQ(m.selectedPresetID(), presets.at(2).id);
    EXPECT_EQ(m_tab->editor()->presetId(), presets.at(2).id);
    EXPECT_EQ(m_undo->text(0), QStringLiteral("プリセットの削除"));
    // The comparison covers order as well as content, so B has to return between A and C and not
    // at the top, where new presets go.
    m_undo->undo();
    EXPECT_EQ(m.presets(), presets);
    expectRowsFollowTheModel(m);

    QTest::mouseClick(m_tab->editor()->startButton(), Qt::LeftButton);
    EXPECT_EQ(m.phase(), Phase::running);
    // Start is unavailable once a run is going, while it was available in the setup phase at the
    // beginning of the test.
    EXPECT_FALSE(m_tab->editor()->startButton()->isEnabled());
}

TEST_F(PresetEditorTest, WatchMenuListsEachApplicationOnceAndThePresetsOwn)
{
    const qint64 self = QCoreApplication::applicationPid();
    // Each entry exercises one rule. The two b.app processes become one choice, and the entry
    // without a name falls back on its ID. Left out are the one flagged false, the one with an
    // empty ID and the test's own process, recognised by its process ID.
    const QList<RunningApp> running = {
        FakeRunningApps::app(10, QStringLiteral("b.app"), QStringLiteral("beta")),
        FakeRunningApps::app(11, QStringLiteral("b.app"), QStringLiteral("beta")),
        FakeRunningApps::app(12, QStringLiteral("a.app"), std::nullopt),
        FakeRunningApps::app(13, QStringLiteral("bg.app"), QStringLiteral("Background"), false),
        FakeRunningApps::app(14, QString(), QStringLiteral("No id")),
        FakeRunningApps::app(qint32(self), QStringLiteral("tavrel"), QStringLiteral("Tavrel")),
        FakeRunningApps::app(15, QStringLiteral("c.app"), QStringLiteral("Alpha 10")),
        FakeRunningApps::app(16, QStringLiteral("d.app"), QStringLiteral("Alpha 9")),
    };
    RunSpec spec = durationSpec(QStringLiteral("2"));
    spec.appBundleID = QStringLiteral("gone.app");
    spec.appName = QStringLiteral("Gone");
    // Names are ordered without regard to case, which puts "a.app" ahead of "Alpha", and numbers
    // in them count by value, so 9 comes before 10. "Gone" isn't running and is offered because
    // the preset names it.
    const QList<PresetEditor::AppChoice> expected = {
        {"a.app", "a.app"}, {"d.app", "Alpha 9"}, {"c.app", "Alpha 10"}, {"b.app", "beta"}, {"gone.app", "Gone"}};
    EXPECT_EQ(PresetEditor::appChoices(running, spec, self), expected);
    // The preset's own application is now among the running ones. It must not be added a second
    // time, so five choices become four.
    spec.appBundleID = QStringLiteral("b.app");
    EXPECT_EQ(PresetEditor::appChoices(running, spec, self).size(), 4);
}

// The list of running applications is read as the menu opens: an application started or ended
// while it was closed changes what the next opening offers.
TEST_F(PresetEditorTest, WatchItemIsUnavailableWhileItHasNoApplicationToOffer)
{
    AppModel& m = makeModel();
    PresetEditor& editor = editorFor(m, durationSpec(QStringLiteral("2")));
    QMenu* menu = editor.otherMenu();
    QMenu* apps = editor.appsMenu();
    // The item in the outer menu that opens the applications submenu. Its enabled state tells
    // whether there is anything to offer.
    QAction* watch = apps->menuAction();
    const auto open = [&] {
        QTest::mouseClick(editor.otherTile(), Qt::LeftButton);
        return TestEnv::waitUntil([&] { return menu->isVisible(); });
    };
    // Clicks at the item's place in the open menu instead of triggering the action, because the
    // test is also about what the menu does with a click on a disabled item.
    const auto clickWatch = [&] {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(watch).center());
        WidgetShots::settle();
    };
    const auto offered = [&] {
        QStringList names;
        for (const QAction* item : apps->actions())
            names << item->text();
        return names;
    };

    ASSERT_TRUE(open());
    // Nothing is running and the preset names no application, so both sources of choices are
    // empty.
    EXPECT_FALSE(watch->isEnabled());
    clickWatch();
    EXPECT_FALSE(apps->isVisible());
    EXPECT_TRUE(menu->isVisible()) << "a click on an unavailable item leaves the menu open";
    menu->hide();

    m_apps.apps = {FakeRunningApps::app(4242, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"))};
    ASSERT_TRUE(open());
    EXPECT_TRUE(watch->isEnabled());
    clickWatch();
    // A submenu may open with a delay, so its visibility is waited for and not read at once.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return apps->isVisible(); }));
    EXPECT_EQ(offered(), QStringList{QStringLiteral("Editor")});
    apps->actions().first()->trigger();
    menu->hide();
    ASSERT_EQ(preset(m).spec.appBundleID, QStringLiteral("org.example.Editor"));

    // Ended since: the preset's own application is still offered.
    m_apps.apps.clear();
    // The list is empty again, yet the choice made above has put an application into the preset.
    // Its label now comes from the name stored there.
    ASSERT_TRUE(open());
    EXPECT_TRUE(watch->isEnabled());
    EXPECT_EQ(offered(), QStringList{QStringLiteral("Editor")});
    menu->hide();
}

TEST_F(PresetEditorTest, RendersEveryKindInLightAndDark)
{
    const std::pair<RunSpec::Kind, const char*> kinds[] = {{RunSpec::Kind::duration, "duration"},
                                                           {RunSpec::Kind::until, "until"},
                                                           {RunSpec::Kind::custom, "custom"},
                                                           {RunSpec::Kind::watch, "watch"},
                                                           {RunSpec::Kind::infinite, "infinite"}};
    for (const auto& [kind, name] : kinds) {
        SCOPED_TRACE(name);
        // As each kind gets a model of its own, the preset saved for the kind before is removed
        // first.
        QFile::remove(Paths::configDir() + QStringLiteral("presets.json"));
        AppModel& m = makeModel();
        PresetEditor& editor = editorFor(m, kindSpec(kind));
        // The detail lines exclude one another: an end time, an own duration or a note. A preset
        // with a fixed duration shows none of them, and it is also the one kind that leaves the
        // other tile unselected.
        EXPECT_EQ(editor.untilLine()->isVisible(), kind == RunSpec::Kind::until);
        EXPECT_EQ(editor.customLine()->isVisible(), kind == RunSpec::Kind::custom);
        EXPECT_EQ(editor.detailNote()->isVisible(), kind == RunSpec::Kind::watch || kind == RunSpec::Kind::infinite);
        EXPECT_EQ(editor.otherTile()->isSelected(), kind != RunSpec::Kind::duration);
        if (kind == RunSpec::Kind::watch) {
            EXPECT_EQ(editor.detailNote()->text(),
                      QStringLiteral("Player が終わるまで（始めるときに起動している必要があります）"));
        }
        if (kind == RunSpec::Kind::infinite) {
            EXPECT_EQ(editor.detailNote()->text(), QStringLiteral("停止するまで"));
        }
        if (kind == RunSpec::Kind::until) {
            EXPECT_EQ(editor.timeField()->time(), QTime(7, 30));
        }
        if (kind == RunSpec::Kind::custom) {
            EXPECT_EQ(editor.customField()->text(), QStringLiteral("1時間"));
        }
        for (const Appearance look : {Appearance::light, Appearance::dark}) {
            AppearanceState::shared().setAppearance(look);
            const QString suffix = look == Appearance::dark ? QStringLiteral("-dark") : QString();
            const QImage image = WidgetShots::grab(m_window.get(), QStringLiteral("preset-editor-") +
                                                                       QString::fromLatin1(name) + suffix);
            // The image is measured in device pixels and the tab's width in logical ones. At a
            // ratio of 2 the image has to be twice as wide as the tab.
            EXPECT_EQ(image.width(), PresetsTab::totalWidth * image.devicePixelRatio());
        }
        // The appearance is shared by the whole process and the loop above ends in dark, so it is
        // set back before the next kind is built and before other tests run.
        AppearanceState::shared().setAppearance(Appearance::light);
        m_window.reset();
    }
}
