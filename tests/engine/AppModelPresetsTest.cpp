/*
 * Checks how stored run specs reach the model and how the preset list is edited, saved and undone.
 * A spec passes through apply() into the choice and the saved settings; start() with a spec also
 * begins the run or, if the spec cannot be used, shows an alert. List edits change the list in
 * memory, write it to the presets file and, given a QUndoStack, push a step. Undo and redo carry
 * that one change onto the list as it is by then. Stored presets have to be written before the
 * model is made.
 */
#include "engine/PresetCommand.h"
#include "model/ConfigStore.h"
#include "model/DurationOption.h"
#include "model/L.h"
#include "model/PresetStore.h"
#include "support/AppModelHarness.h"

#include <QRandomGenerator>
#include <QUndoStack>

#include <limits>

namespace {

// The other fields keep their defaults, so applying such a spec also turns the lid and the
// conditions off.
RunSpec durationSpec(const QString& key)
{
    RunSpec spec;
    spec.kind = RunSpec::Kind::duration;
    spec.durationKey = key;
    return spec;
}

// Each call makes a new id, so presets of the same name stay distinct, and one made here is
// unknown to the model until it is stored or added.
UserPreset preset(const QString& name, const QString& key = QStringLiteral("2"))
{
    return UserPreset{QUuid::createUuid(), name, QStringLiteral("coffee"), durationSpec(key)};
}

QStringList namesOf(const QList<UserPreset>& presets)
{
    QStringList names;
    for (const UserPreset& p : presets)
        names << p.name;
    return names;
}

// The controller with the presets A, B, C (or those given) stored before it was made.
class AppModelPresetsTest : public AppModelHarness {
protected:
    // The file is written first because the model takes its list from there when it is made.
    // Called in a loop, this gives the next case new presets with new ids.
    AppModel& modelWith(const QStringList& names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
    {
        QList<UserPreset> presets;
        for (const QString& name : names)
            presets << preset(name);
        PresetStore::save(presets, PresetStore::presetsFile());
        return makeModel();
    }

    // Gives a copy, which a test can change without touching the model's list. The first match
    // wins; a missing name fails the test but lets it go on with an empty preset.
    UserPreset named(const QString& name)
    {
        const QList<UserPreset> presets = model().presets();
        for (const UserPreset& p : presets) {
            if (p.name == name)
                return p;
        }
        ADD_FAILURE() << "no preset " << name.toStdString();
        return {};
    }

    QStringList names() { return namesOf(model().presets()); }
    // Reads the file anew, so it shows what was saved and not what the model holds. A file that
    // cannot be loaded counts as an empty list.
    static QStringList storedNames()
    {
        return namesOf(PresetStore::load<UserPreset>(PresetStore::presetsFile()).value_or(QList<UserPreset>{}));
    }
};

} // namespace

// The cases share one model, and what one spec sets stays when the next is applied. That is why
// the until time, the typed length and the watched process can be checked after the loop.
TEST_F(AppModelPresetsTest, ApplyPutsEachKindIntoTheSetupState)
{
    m_apps.apps = {{88, QStringLiteral("org.gnome.Totem"), QStringLiteral("ビデオ"), QString(), true}};
    AppModel& m = makeModel();
    RunSpec until;
    until.kind = RunSpec::Kind::until;
    until.untilHour = 7;
    until.untilMinute = 5;
    RunSpec custom;
    custom.kind = RunSpec::Kind::custom;
    custom.customSeconds = 5400;
    RunSpec watch;
    watch.kind = RunSpec::Kind::watch;
    watch.appBundleID = QStringLiteral("org.gnome.Totem");
    RunSpec infinite;
    infinite.kind = RunSpec::Kind::infinite;
    RunSpec noKey;
    struct Case {
        RunSpec spec;
        QString choice;
    };
    const Case cases[] = {
        {durationSpec(QStringLiteral("7")), QStringLiteral("7")},
        {durationSpec(QStringLiteral("x")), QStringLiteral("x")}, // the key is not checked
        {noKey, QStringLiteral("2")},
        {until, QStringLiteral("t")},
        {custom, QStringLiteral("i")},
        {watch, QStringLiteral("w")},
        {infinite, QStringLiteral("n")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.apply(c.spec), std::nullopt);
        EXPECT_EQ(m.choice(), c.choice);
    }
    EXPECT_EQ(m.untilTime(), at(7, 5)); // today, although it has passed
    EXPECT_EQ(m.customText(), QStringLiteral("1h30m"));
    // The spec stores a bundle id; the process id is looked up among the running applications.
    EXPECT_EQ(m.watchPID(), 88);
    EXPECT_EQ(m.runningApps().size(), 1); // the list was refreshed
}

// The cases build on each other. The first leaves the 15 minutes alone because display sleep is
// not prevented, the second writes 10, and the third has no dimming, which turns the switch off
// but keeps the 10.
TEST_F(AppModelPresetsTest, ApplyCarriesTheSpecIntoTheSavedSettings)
{
    AppModel& m = makeModel();
    m.editSettings([](Settings& s) {
        s.dimWhenIdle = true;
        s.dimMinutes = 15;
        s.conditions.untilIdle = true;
    });
    struct Case {
        bool preventDisplay;
        std::optional<int> dim;
        // Text in a spec; an unknown word becomes ThenAction::none.
        QString then;
        bool dimWhenIdle;
        int dimMinutes;
        ThenAction action;
    };
    const Case cases[] = {
        {false, 3, QStringLiteral("sleep"), true, 15, ThenAction::sleep}, // off keeps the dimming as it is
        {true, 10, QStringLiteral("display"), true, 10, ThenAction::display},
        {true, std::nullopt, QStringLiteral("bogus"), false, 10, ThenAction::none},
    };
    for (const Case& c : cases) {
        RunSpec spec = durationSpec(QStringLiteral("3"));
        spec.preventDisplay = c.preventDisplay;
        spec.dimMinutes = c.dim;
        spec.thenAction = c.then;

        m.apply(spec);

        EXPECT_EQ(m.settings().preventDisplaySleep, c.preventDisplay);
        EXPECT_EQ(m.settings().dimWhenIdle, c.dimWhenIdle);
        EXPECT_EQ(m.settings().dimMinutes, c.dimMinutes);
        EXPECT_EQ(m.settings().thenAction, c.action);
        EXPECT_TRUE(m.settings().conditions.isEmpty()); // none in the run spec: all off
        EXPECT_EQ(ConfigStore::load(), m.settings());
    }
}

// apply() sets the switch without requesting a start of the guard. Turning the switch on through
// setLidGuard() is what requests one.
TEST_F(AppModelPresetsTest, ApplyOfTheLidSwitchesTheSetupSwitchButArmsNothing)
{
    AppModel& m = makeModel();
    RunSpec lid = durationSpec(QStringLiteral("2"));
    lid.lid = true;

    m.apply(lid);
    EXPECT_TRUE(m.lidGuard());
    EXPECT_TRUE(m_lid.startPids.isEmpty());

    // The switch is already on from apply(), so it goes off first to make turning it on a real
    // change.
    m.setLidGuard(false);
    m.setLidGuard(true);
    m_lid.completeStart(AdminResult::ok());
    ASSERT_TRUE(m.lidGuardStarted());
    // A spec without the lid also takes back a guard that has started, with one release.
    m.apply(durationSpec(QStringLiteral("2")));

    EXPECT_FALSE(m.lidGuard());
    EXPECT_FALSE(m.lidGuardStarted());
    EXPECT_EQ(m_lid.releases, QList<bool>{false});
}

// Being listed is not enough, because the process itself has ended. apply() still switches to the
// watch choice and drops the old process id, but it returns a message, which start() puts into an
// alert.
TEST_F(AppModelPresetsTest, WatchedApplicationThatIsNotRunningStartsNothing)
{
    m_apps.apps = {{88, QStringLiteral("org.gnome.Totem"), QStringLiteral("ビデオ"), QString(), true}};
    m_ended.insert(88); // listed, but it has ended
    AppModel& m = makeModel();
    m.setWatchPID(88);
    RunSpec watch;
    watch.kind = RunSpec::Kind::watch;
    watch.appBundleID = QStringLiteral("org.gnome.Totem");

    // Without a stored name, the message uses the general word for an application.
    EXPECT_EQ(m.apply(watch), L(QStringLiteral("%@ が起動していません。起動してから、もう一度クリックしてください"),
                                QStringLiteral("アプリ")));
    EXPECT_EQ(m.choice(), QStringLiteral("w"));
    EXPECT_EQ(m.watchPID(), std::nullopt);

    watch.appName = QStringLiteral("ビデオ");
    m.start(watch);

    ASSERT_EQ(m_alerts.asked.size(), 1);
    EXPECT_EQ(m_alerts.asked[0].first, QStringLiteral("始められませんでした"));
    EXPECT_EQ(m_alerts.asked[0].second,
              QStringLiteral("ビデオ が起動していません。起動してから、もう一度クリックしてください"));
    EXPECT_EQ(m.phase(), Phase::setup);
}

// A start during a run is ignored and adds no history entry. From the finished phase the model
// steps back to setup before it runs, so the phase changes show setup between the two runs.
TEST_F(AppModelPresetsTest, StartingAStoredSpecFromTheFinishedScreenGoesThroughSetup)
{
    AppModel& m = makeModel();
    m.start();
    m.start(durationSpec(QStringLiteral("5"))); // running: nothing
    EXPECT_EQ(m.history().size(), 1);
    m.finish(FinishReason::user);
    ASSERT_EQ(m.phase(), Phase::finished);

    m.start(durationSpec(QStringLiteral("5")));

    EXPECT_EQ(m_phases, (QList<Phase>{Phase::running, Phase::finished, Phase::setup, Phase::running}));
    EXPECT_EQ(m.choice(), QStringLiteral("5"));
    EXPECT_EQ(m.history().first().spec.durationKey, QStringLiteral("5"));
}

// A start with the lid has two halves: start() applies the spec and asks for rights, and the run
// begins when completeStart() answers. In between, a second spec is dropped and not queued, so the
// choice stays 1.
TEST_F(AppModelPresetsTest, StoredSpecWithTheLidAsksForRightsAndWaitsWhileBusy)
{
    AppModel& m = makeModel();
    RunSpec lid = durationSpec(QStringLiteral("1"));
    lid.lid = true;

    m.start(lid);
    ASSERT_TRUE(m.isBusy());
    m.start(durationSpec(QStringLiteral("4"))); // busy: nothing
    EXPECT_EQ(m.choice(), QStringLiteral("1"));
    m_lid.completeStart(AdminResult::ok());

    EXPECT_EQ(m.phase(), Phase::running);
    EXPECT_TRUE(m.lidOnNow());
    EXPECT_TRUE(m.history().first().spec.lid);
}

// The preset made last comes first, which puts 会議 at index 1. A null stack is allowed: the edit is
// made and saved without an undo step.
TEST_F(AppModelPresetsTest, NewPresetsGoFirstAndAreSaved)
{
    AppModel& m = modelWith();
    m.setChoice(QStringLiteral("7"));

    const QUuid saved =
        m.addPreset(QStringLiteral("会議"), QStringLiteral("school"), durationSpec(QStringLiteral("3")), nullptr);
    m.newPreset(nullptr);

    EXPECT_EQ(names(), (QStringList{QString(), QStringLiteral("会議"), QStringLiteral("A"), QStringLiteral("B"),
                                    QStringLiteral("C")}));
    EXPECT_EQ(storedNames(), names());
    EXPECT_EQ(m.presets()[1].id, saved);
    EXPECT_EQ(m.presets()[1].icon, QStringLiteral("school"));
    // newPreset() takes its spec from the current setup, here choice 7, and leaves the name empty.
    const UserPreset fresh = m.presets().first();
    EXPECT_EQ(m.selectedPresetID(), fresh.id);
    EXPECT_EQ(fresh.icon, QStringLiteral("coffee"));
    EXPECT_EQ(fresh.spec, *m.currentSpec());
}

// The text gives no length, so the duration falls back to key 2. The action and the dimming still
// come from the settings, with dimMinutes filled because dimming is on.
TEST_F(AppModelPresetsTest, NewPresetFromAnUnreadableChoiceIsAnHourWithTheSettings)
{
    AppModel& m = makeModel();
    m.editSettings([](Settings& s) {
        s.thenAction = ThenAction::sleep;
        s.dimWhenIdle = true;
        s.dimMinutes = 10;
        s.conditions.untilIdle = true;
    });
    m.setChoice(QStringLiteral("i"));
    m.setCustomText(QStringLiteral("abc"));

    m.newPreset(nullptr);

    RunSpec expected = durationSpec(QStringLiteral("2"));
    expected.thenAction = QStringLiteral("sleep");
    expected.dimMinutes = 10;
    EXPECT_EQ(m.presets().first().spec, expected); // no lid, no conditions
}

// A copy gets a new id and, if the original has a name, a suffix; a preset without a name gives
// another one without a name.
TEST_F(AppModelPresetsTest, DuplicateGoesRightAfterTheOriginalAndIsSelected)
{
    AppModel& m = modelWith({QStringLiteral("A"), QString(), QStringLiteral("C")});

    m.duplicatePreset(named(QStringLiteral("A")), nullptr);
    EXPECT_EQ(names(),
              (QStringList{QStringLiteral("A"), QStringLiteral("A のコピー"), QString(), QStringLiteral("C")}));
    EXPECT_EQ(m.selectedPresetID(), m.presets()[1].id);
    EXPECT_EQ(m.presets()[1].spec, m.presets()[0].spec);
    EXPECT_NE(m.presets()[1].id, m.presets()[0].id);

    m.duplicatePreset(m.presets()[2], nullptr);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("A"), QStringLiteral("A のコピー"), QString(), QString(),
                                    QStringLiteral("C")}));
    EXPECT_EQ(storedNames(), names());

    m.duplicatePreset(preset(QStringLiteral("X")), nullptr); // not in the list
    EXPECT_EQ(m.presets().size(), 5);
}

// The selection moves only when the selected preset is deleted. It goes to the preset now at that
// index, or to the new last one: B at index 1 of A, B, C leaves A, C, where index 1 is C.
TEST_F(AppModelPresetsTest, DeleteMovesTheSelectionToTheNeighbour)
{
    struct Case {
        QStringList list;
        QString removed;
        std::optional<QString> selected; // before
        std::optional<QString> after;
    };
    const Case cases[] = {
        {{"A", "B", "C"}, "C", "C", "B"}, // the last of three: the new last
        {{"A", "B", "C"}, "B", "B", "C"}, // the one now at that place
        {{"A"}, "A", "A", std::nullopt},
        {{"A", "B", "C"}, "A", "C", "C"}, // another one stays selected
        {{"A", "B"}, "A", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        AppModel& m = modelWith(c.list);
        if (c.selected)
            m.setSelectedPresetID(named(*c.selected).id);

        m.deletePreset(named(c.removed), nullptr);

        QStringList expected = c.list;
        expected.removeAll(c.removed);
        EXPECT_EQ(names(), expected);
        EXPECT_EQ(storedNames(), expected);
        EXPECT_EQ(m.selectedPresetID(), c.after ? std::optional(named(*c.after).id) : std::nullopt);
    }
}

// With a target, the preset takes the target's index and those between shift: A to the place of C
// gives B, C, A. With an offset, two presets change places: A by +2 gives C, B, A. An offset that
// leads out of the list does nothing, and a move without effect adds no undo step.
TEST_F(AppModelPresetsTest, MovingBeforeATargetOrByAnOffset)
{
    struct Case {
        const char* name;
        std::function<void(AppModel&, QUndoStack*)> move;
        QStringList expected;
    };
    // Names are looked up when the move runs and not when the table is built, because each case
    // has a new list with new ids.
    const auto before = [this](const char* id, const char* target) {
        return [this, id, target](AppModel& m, QUndoStack* undo) {
            m.movePreset(named(QString::fromUtf8(id)).id, named(QString::fromUtf8(target)).id, undo);
        };
    };
    const auto by = [this](const char* id, int offset) {
        return [this, id, offset](AppModel& m, QUndoStack* undo) {
            m.movePreset(named(QString::fromUtf8(id)).id, offset, undo);
        };
    };
    const Case cases[] = {
        {"A before C", before("A", "C"), {"B", "C", "A"}}, {"C before A", before("C", "A"), {"C", "A", "B"}},
        {"B before C", before("B", "C"), {"A", "C", "B"}}, {"B by +1", by("B", 1), {"A", "C", "B"}},
        {"B by -1", by("B", -1), {"B", "A", "C"}},         {"A by +2", by("A", 2), {"C", "B", "A"}},
        {"C by +1", by("C", 1), {"A", "B", "C"}},          {"A by -1", by("A", -1), {"A", "B", "C"}},
        {"B by 0", by("B", 0), {"A", "B", "C"}},           {"B before B", before("B", "B"), {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        modelWith();
        QUndoStack undo;

        c.move(model(), &undo);

        EXPECT_EQ(names(), c.expected) << c.name;
        EXPECT_EQ(storedNames(), c.expected) << c.name;
        const bool moved = c.expected != QStringList{"A", "B", "C"};
        EXPECT_EQ(undo.count(), moved ? 1 : 0) << c.name;
        if (moved) {
            EXPECT_EQ(undo.undoText(), QStringLiteral("プリセットの並べ替え")) << c.name;
        }
    }
}

// The id decides what is replaced, so the name may change freely. An unknown id replaces nothing
// and pushes no step, which keeps the count at 1.
TEST_F(AppModelPresetsTest, UpdateReplacesByIdUnderTheCallersActionName)
{
    AppModel& m = modelWith();
    QUndoStack undo;
    UserPreset b = named(QStringLiteral("B"));
    b.name = QStringLiteral("B2");
    b.spec.thenAction = QStringLiteral("sleep");

    m.updatePreset(b, &undo, QStringLiteral("名前の変更"));
    m.updatePreset(preset(QStringLiteral("X")), &undo, QStringLiteral("名前の変更")); // unknown id

    EXPECT_EQ(names(), (QStringList{"A", "B2", "C"}));
    EXPECT_EQ(m.presets()[1], b);
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("名前の変更"));
    undo.undo();
    EXPECT_EQ(storedNames(), (QStringList{"A", "B", "C"}));
}

// A given id is selected; without one the selection stays, or the first preset is taken if there
// is none. The window is asked for even when the list is empty.
TEST_F(AppModelPresetsTest, OpenPresetEditorSelectsAndAsksForTheSettingsWindow)
{
    struct Case {
        QStringList list;
        std::optional<QString> selected; // before
        std::optional<QString> asked;
        std::optional<QString> after;
    };
    const Case cases[] = {
        {{"A", "B"}, std::nullopt, "B", "B"},
        {{"A", "B"}, std::nullopt, std::nullopt, "A"}, // the first preset
        {{"A", "B"}, "B", std::nullopt, "B"},          // a selection stays
        {{}, std::nullopt, std::nullopt, std::nullopt},
    };
    // Declared outside the loop because the last model keeps the callback and calls it again after
    // the loop.
    int shown = 0;
    for (const Case& c : cases) {
        AppModel& m = modelWith(c.list);
        shown = 0;
        m.setOnShowSettings([&] {
            // Checked inside the callback, since the tab has to be set before the window is asked
            // for.
            EXPECT_EQ(m.settingsTab(), SettingsTab::presets);
            ++shown;
        });
        if (c.selected)
            m.setSelectedPresetID(named(*c.selected).id);

        m.openPresetEditor(c.asked ? std::optional(named(*c.asked).id) : std::nullopt);

        EXPECT_EQ(shown, 1);
        EXPECT_EQ(m.selectedPresetID(), c.after ? std::optional(named(*c.after).id) : std::nullopt);
    }
    // The last case left an empty list, so this id belongs to no preset and is selected all the
    // same.
    const QUuid elsewhere = QUuid::createUuid(); // an id is taken as given
    model().openPresetEditor(elsewhere);
    EXPECT_EQ(model().selectedPresetID(), elsewhere);
}

// Redo has to restore the id along with the content, because the selection and later edits find
// presets by id.
TEST_F(AppModelPresetsTest, UndoAfterAddingRemovesItAndRedoBringsBackTheSameId)
{
    AppModel& m = modelWith();
    QUndoStack undo;

    const QUuid id =
        m.addPreset(QStringLiteral("会議"), QStringLiteral("coffee"), durationSpec(QStringLiteral("3")), &undo);
    EXPECT_EQ(undo.undoText(), QStringLiteral("プリセットの追加"));
    EXPECT_EQ(storedNames(), (QStringList{"会議", "A", "B", "C"}));

    undo.undo();
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(storedNames(), names());

    undo.redo();
    EXPECT_EQ(names(), (QStringList{"会議", "A", "B", "C"}));
    EXPECT_EQ(m.presets().first().id, id);
    EXPECT_EQ(storedNames(), names());
}

// Undoing the three steps and redoing them has to give both lists again, so the new preset and the
// copy return to their places.
TEST_F(AppModelPresetsTest, EachOperationNamesItsUndoStep)
{
    AppModel& m = modelWith();
    QUndoStack undo;

    m.newPreset(&undo);
    EXPECT_EQ(undo.undoText(), QStringLiteral("プリセットの追加"));
    m.duplicatePreset(named(QStringLiteral("A")), &undo);
    EXPECT_EQ(undo.undoText(), QStringLiteral("プリセットの複製"));
    m.deletePreset(named(QStringLiteral("B")), &undo);
    EXPECT_EQ(undo.undoText(), QStringLiteral("プリセットの削除"));
    EXPECT_EQ(names(), (QStringList{"", "A", "A のコピー", "C"}));

    while (undo.canUndo())
        undo.undo();
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
    while (undo.canRedo())
        undo.redo();
    EXPECT_EQ(names(), (QStringList{"", "A", "A のコピー", "C"}));
}

// Two windows edit the same list with stacks of their own; undoing in one leaves the other's work.
TEST_F(AppModelPresetsTest, UndoTakesBackOneOperationAndKeepsChangesMadeSince)
{
    // The lists on the right show the order after each step. Edits with a null stack are changes
    // that neither window can undo.
    AppModel& m = modelWith({"A", "B", "C", "D"});
    QUndoStack settingsWindow;
    QUndoStack finishedScreen;

    m.movePreset(named(QStringLiteral("A")).id, named(QStringLiteral("C")).id, &settingsWindow); // B C A D
    m.addPreset(QStringLiteral("X"), QStringLiteral("coffee"), durationSpec(QStringLiteral("1")), &finishedScreen);
    UserPreset b = named(QStringLiteral("B"));
    b.name = QStringLiteral("B2");
    m.updatePreset(b, nullptr, QStringLiteral("名前"));          // X B2 C A D
    m.movePreset(named(QStringLiteral("D")).id, -1, nullptr);    // X B2 C D A
    m.deletePreset(named(QStringLiteral("A")), &finishedScreen); // X B2 C D
    ASSERT_EQ(names(), (QStringList{"X", "B2", "C", "D"}));

    settingsWindow.undo(); // the move of A, which is gone since: nothing comes back
    EXPECT_EQ(names(), (QStringList{"X", "B2", "C", "D"}));

    // A stood behind D when it was deleted, so it returns behind D.
    finishedScreen.undo(); // A comes back after its neighbour
    EXPECT_EQ(names(), (QStringList{"X", "B2", "C", "D", "A"}));
    finishedScreen.undo(); // X goes; the rename and the swap stay
    EXPECT_EQ(names(), (QStringList{"B2", "C", "D", "A"}));
    EXPECT_EQ(storedNames(), names());

    // The undo of the move left the list as it was but still took the stack back a step, so the
    // move can be redone now that A exists again.
    settingsWindow.redo(); // A goes after C again
    EXPECT_EQ(names(), (QStringList{"B2", "C", "A", "D"}));
}

// The undo puts A back before B and touches nothing else. Restoring the whole list from before the
// move would give A, B, C, D and lose the move of C.
TEST_F(AppModelPresetsTest, UndoOfAMoveLeavesALaterMoveOfOthers)
{
    AppModel& m = modelWith({"A", "B", "C", "D"});
    QUndoStack undo;
    m.movePreset(named(QStringLiteral("A")).id, 1, &undo);   // B A C D
    m.movePreset(named(QStringLiteral("C")).id, 1, nullptr); // B A D C

    undo.undo();

    EXPECT_EQ(names(), (QStringList{"A", "B", "D", "C"}));
}

// Carried onto the list it was made from, a change gives exactly its result, both ways.
TEST_F(AppModelPresetsTest, CarryingAChangeOntoItsOwnListGivesItsResult)
{
    // The fixed seed repeats the same 300 rounds in each run, and a failure prints its round.
    QRandomGenerator random(20240510);
    for (int round = 0; round < 300; ++round) {
        QList<UserPreset> before;
        const int size = random.bounded(7);
        for (int i = 0; i < size; ++i)
            before << preset(QString::number(i));
        QList<UserPreset> after = before;
        // Makes 1 to 4 edits: bounded(4) gives 0 to 3, and the loop still runs at 0.
        for (int step = random.bounded(4); step >= 0; --step) {
            const int op = random.bounded(4);
            // An empty list can only be inserted into, as the other edits need an existing index.
            // The bound of size() + 1 lets the new preset go to the end as well.
            if (op == 0 || after.isEmpty())
                after.insert(random.bounded(after.size() + 1), preset(QStringLiteral("new")));
            else if (op == 1)
                after.removeAt(random.bounded(after.size()));
            else if (op == 2)
                after.move(random.bounded(after.size()), random.bounded(after.size()));
            else
                after[random.bounded(after.size())].name += QStringLiteral("'");
        }

        ASSERT_EQ(PresetCommand::carry(before, before, after), after) << round;
        // The same change with its two lists swapped, as an undo carries it.
        ASSERT_EQ(PresetCommand::carry(after, after, before), before) << round;
    }
}

// A failed save costs the file and not the edit: the list in memory changes, and the undo step
// works as usual.
TEST_F(AppModelPresetsTest, SaveFailureIsLoggedAndTheListInMemoryKeepsTheChange)
{
    AppModel& m = makeModel();
    // A plain file where the settings folder belongs makes saving fail, since no folder can be
    // made under that name.
    writeFile(home() + QStringLiteral("/.config/tavrel"), "not a folder");
    QUndoStack undo;

    m.addPreset(QStringLiteral("会議"), QStringLiteral("coffee"), durationSpec(QStringLiteral("3")), &undo);

    EXPECT_EQ(names(), QStringList{QStringLiteral("会議")});
    EXPECT_TRUE(std::any_of(TestEnv::logLines().cbegin(), TestEnv::logLines().cend(), [](const QString& line) {
        return line.startsWith(QStringLiteral("Tavrel: presets.json を保存できませんでした: "));
    }));
    undo.undo();
    EXPECT_TRUE(m.presets().isEmpty());
}

// start() checks the spec before it applies anything, so a refusal leaves phase, choice and
// settings as they were. apply() is less strict: it takes the duration key x as it is.
TEST_F(AppModelPresetsTest, AStoredSpecWithValuesOutOfRangeNeverStartsAndLeavesTheSettings)
{
    AppModel& m = makeModel();
    const Settings before = m.settings();
    const QString choice = m.choice();
    auto custom = [](qint64 seconds) {
        RunSpec s;
        s.kind = RunSpec::Kind::custom;
        s.customSeconds = seconds;
        // The action and the display flag are set so that a spec applied in part can show up when
        // the settings are compared.
        s.thenAction = QStringLiteral("sleep");
        s.preventDisplay = false;
        return s;
    };
    RunSpec until;
    until.kind = RunSpec::Kind::until;
    until.untilHour = 99;
    until.untilMinute = 0;
    // A copy with a valid hour, so that the minute alone is out of range.
    RunSpec minute = until;
    minute.untilHour = 7;
    minute.untilMinute = 60;
    RunSpec dim = durationSpec(QStringLiteral("2"));
    dim.dimMinutes = -1;
    RunSpec battery = durationSpec(QStringLiteral("2"));
    // The conditions are optional and have to hold a value before the floor can be set.
    battery.conditions = RunConditions();
    battery.conditions->batteryFloor = 15;
    const std::pair<const char*, RunSpec> cases[] = {
        {"negative length", custom(-5)},
        {"no length", custom(0)},
        {"beyond the clock", custom(std::numeric_limits<qint64>::max())},
        {"hour 99", until},
        {"minute 60", minute},
        {"dimming -1 minutes", dim},
        {"battery floor 15", battery},
        {"unknown duration", durationSpec(QStringLiteral("x"))},
    };
    for (const auto& [name, spec] : cases) {
        m_alerts.asked.clear();
        m.start(spec);
        ASSERT_EQ(m_alerts.asked.size(), 1) << name;
        EXPECT_EQ(m_alerts.asked[0].first, QStringLiteral("始められませんでした")) << name;
        EXPECT_EQ(m_alerts.asked[0].second, QStringLiteral("保存されている設定に、使えない値があります。")) << name;
        EXPECT_EQ(m.phase(), Phase::setup) << name;
        EXPECT_EQ(m.settings(), before) << name;
        EXPECT_EQ(m.choice(), choice) << name;
    }
    // The file is compared too, as a refused spec must not be saved either.
    EXPECT_EQ(ConfigStore::load(), before);

    m_alerts.asked.clear();
    // 9e15 seconds are 9e18 milliseconds, just under the qint64 limit of about 9.22e18, so a
    // QDateTime can hold the end. The largest qint64 taken as seconds, as in the case above, would
    // overflow on the way to milliseconds.
    m.start(custom(9'000'000'000'000'000)); // far, yet the clock holds it
    EXPECT_TRUE(m_alerts.asked.isEmpty());
    EXPECT_EQ(m.phase(), Phase::running);
}

// The number is the largest a qint64 holds, so the digits fit and it is the end time that goes out
// of range. The start stays in setup, and the summary calls the same choice invalid.
TEST_F(AppModelPresetsTest, ATypedLengthBeyondTheClockCannotStart)
{
    AppModel& m = makeModel();
    m.setChoice(OtherChoice::custom);
    m.setCustomText(QStringLiteral("9223372036854775807s"));
    m.start();
    EXPECT_EQ(m.phase(), Phase::setup);
    EXPECT_FALSE(m.setupSummary(m_time).valid);
}
