/*
 * Exercises PresetLibrary through its list, its selection and the file it writes, using a
 * temporary home. Changes are made with an undo stack or with a null one, and the list in memory
 * is then compared with what PresetStore reads back. Later tests follow the selection through a
 * copy and deletions, and load a file whose rows share an id.
 */
#include "engine/PresetLibrary.h"
#include "model/PresetStore.h"
#include "support/TestEnv.h"

#include <QSignalSpy>
#include <QUndoStack>

// The presets on their own, written to the test's home.
class PresetLibraryTest : public TempHomeTest {
protected:
    static RunSpec timer(const QString& key)
    {
        RunSpec spec;
        spec.kind = RunSpec::Kind::duration;
        spec.durationKey = key;
        return spec;
    }
    static QStringList names(const QList<UserPreset>& presets)
    {
        QStringList list;
        for (const UserPreset& p : presets)
            list << p.name;
        return list;
    }
    // Reads the file afresh rather than asking the library. A load without a value becomes an
    // empty list, so an empty result does not tell a missing file from an empty one.
    static QStringList stored()
    {
        return names(PresetStore::load<UserPreset>(PresetStore::presetsFile()).value_or(QList<UserPreset>{}));
    }
};

TEST_F(PresetLibraryTest, ChangesOnAStackAreWrittenAndUndoneStepByStep)
{
    PresetLibrary library;
    QUndoStack undo;
    QSignalSpy changed(&library, &PresetLibrary::presetsChanged);
    library.add(QStringLiteral("a"), QStringLiteral("coffee"), timer(QStringLiteral("1")), &undo);
    const QUuid b = library.add(QStringLiteral("b"), QStringLiteral("coffee"), timer(QStringLiteral("2")), &undo);
    // A new preset goes to the front, so the list is b, a here and b already stands at 0. The next
    // move, to 1, gives a, b.
    library.move(b, 0, &undo); // no step
    library.move(b, 1, &undo);
    EXPECT_EQ(names(library.presets()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(stored(), names(library.presets()));
    // Two adds and one real move.
    EXPECT_EQ(undo.count(), 3);

    // The first undo takes back the move, giving b, a; the second takes back the adding of b and
    // leaves a.
    undo.undo();
    EXPECT_EQ(names(library.presets()), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    undo.undo();
    EXPECT_EQ(names(library.presets()), QStringList{QStringLiteral("a")});
    EXPECT_EQ(stored(), QStringList{QStringLiteral("a")});
    // Two adds, one move and two undos signal once each; the move to the same place stays silent.
    EXPECT_EQ(changed.count(), 5);
    EXPECT_FALSE(library.saveError());

    PresetLibrary loaded;
    loaded.load();
    EXPECT_EQ(loaded.presets(), library.presets());
}

TEST_F(PresetLibraryTest, DuplicatingSelectsTheCopyAndDeletingMovesTheSelectionOn)
{
    PresetLibrary library;
    library.add(QStringLiteral("b"), QStringLiteral("coffee"), timer(QStringLiteral("2")), nullptr);
    // Added last, so it stands first and b second.
    library.add(QStringLiteral("a"), QStringLiteral("coffee"), timer(QStringLiteral("1")), nullptr);
    const UserPreset a = library.presets().constFirst();
    library.duplicate(a, nullptr);
    ASSERT_EQ(library.presets().size(), 3);
    // The copy goes right behind its original: a, copy, b.
    const UserPreset copy = library.presets()[1];
    EXPECT_EQ(library.selected(), copy.id);
    EXPECT_EQ(copy.spec, a.spec);
    EXPECT_NE(copy.id, a.id);

    library.remove(copy, nullptr);
    // With the copy gone the list is a, b, so index 1 is now b, which moved up into the copy's
    // place.
    EXPECT_EQ(library.selected(), library.presets()[1].id); // the one after it
    library.remove(library.presets()[1], nullptr);
    EXPECT_EQ(library.selected(), library.presets()[0].id); // the last one left
    library.remove(library.presets()[0], nullptr);
    EXPECT_FALSE(library.selected());
    EXPECT_TRUE(stored().isEmpty());
}

// A file with one id twice (copied by hand, merged from two machines): each row is its own preset.
TEST_F(PresetLibraryTest, ARepeatedIdInTheFileBecomesAPresetOfItsOwn)
{
    const UserPreset a{QUuid::createUuid(), QStringLiteral("a"), QStringLiteral("coffee"), timer(QStringLiteral("1"))};
    UserPreset b = a;
    b.name = QStringLiteral("b");
    const UserPreset c{QUuid::createUuid(), QStringLiteral("c"), QStringLiteral("timer"), timer(QStringLiteral("2"))};
    // The ids in the file run a, a, c, a: the second row differs from the first only in name, and
    // the fourth is identical to it.
    PresetStore::save(QList<UserPreset>{a, b, c, a}, PresetStore::presetsFile());

    PresetLibrary library;
    library.load();
    const QList<UserPreset> loaded = library.presets();
    ASSERT_EQ(names(loaded), (QStringList{"a", "b", "c", "a"}));
    EXPECT_EQ(loaded[0].id, a.id); // the first keeps its id
    EXPECT_EQ(loaded[2].id, c.id);
    EXPECT_NE(loaded[1].id, a.id);
    EXPECT_NE(loaded[3].id, a.id);
    EXPECT_NE(loaded[1].id, loaded[3].id);
    EXPECT_EQ(loaded[1].spec, a.spec);
    // Comparing with the loaded list covers the new ids too. Were they not written back, the file
    // would still hold the repeated id after loading.
    EXPECT_EQ(PresetStore::load<UserPreset>(PresetStore::presetsFile()), loaded); // the mend is kept

    library.remove(loaded[1], nullptr);
    EXPECT_EQ(names(library.presets()), (QStringList{"a", "c", "a"}));
    EXPECT_EQ(stored(), (QStringList{"a", "c", "a"}));
    // The two remaining rows named a differ only in id, and removing one must leave the other.
    library.remove(loaded[0], nullptr);
    EXPECT_EQ(stored(), (QStringList{"c", "a"}));
}
