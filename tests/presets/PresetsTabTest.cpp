/*
 * Drives the presets tab with real mouse, key, drag and menu events and checks that the model, the
 * list rows, the editor and the undo stack agree afterwards. A test makes a model, seeds it with
 * presets, then shows the tab on it. The seeded presets leave nothing on the undo stack, so the
 * counts checked here are those of the user's own steps. Rows are looked up by preset name at the
 * moment of use, while selection and dragging go by preset id.
 */
#include "PresetsTabHarness.h"

#include "model/Paths.h"
#include "presets/PresetCard.h"
#include "presets/PresetsSection.h"
#include "ui/ActionButton.h"
#include "ui/TextLabel.h"
#include "ui/ToolTip.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>

namespace {

class PresetsTabTest : public PresetsTabHarness {
protected:
    // Asks the tab for its rows on each call, so the answer fits the list as it is after a move or
    // a delete. With equal names the first row wins. A name without a row gives null, which the
    // callers here do not check, so they must pass a name that is in the list.
    PresetListRow* rowOf(const QString& name) const
    {
        for (PresetListRow* row : m_tab->rows()) {
            if (row->preset().name == name)
                return row;
        }
        return nullptr;
    }

    // Compares the whole text, so a title must match the menu letter for letter; a changed title
    // gives null, and the calls below would then dereference it.
    QAction* menuItem(QMenu* menu, const QString& title)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }

    // A drag of the text over the row, then its drop; whether the row took it.
    bool dragAndDrop(PresetListRow* row, const QString& text)
    {
        QMimeData mime;
        mime.setText(text);
        const QPoint at(10, 10);
        // The enter has to come first: Qt hands a drop to the widget that accepted the drag enter.
        // A row that refuses the enter gets no drop, and the drop event stays unaccepted, which is
        // the false returned below.
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row, &enter);
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row, &drop);
        return drop.isAccepted();
    }
};

} // namespace

// Walks from no preset to one and then two. With nothing selected there is nothing to copy or
// move, so the three buttons must be off, and the empty editor stands where the real one would be.
TEST_F(PresetsTabTest, EmptyTabInvitesToAddAndAddingSelectsTheNewPreset)
{
    AppModel& m = makeModel();
    PresetsTab& tab = showTab(m);
    // The light look comes last, so the rest of the test runs in it.
    for (const Appearance look : {Appearance::dark, Appearance::light}) {
        AppearanceState::shared().setAppearance(look);
        WidgetShots::grab(m_window.get(), look == Appearance::dark ? QStringLiteral("presets-tab-empty-dark")
                                                                   : QStringLiteral("presets-tab-empty"));
    }
    EXPECT_EQ(tab.width(), PresetsTab::totalWidth);
    EXPECT_TRUE(tab.emptyNote()->isVisible());
    EXPECT_EQ(tab.emptyNote()->text(), QStringLiteral("まだプリセットはありません"));
    EXPECT_FALSE(tab.duplicateButton()->isEnabled());
    EXPECT_FALSE(tab.upButton()->isEnabled());
    EXPECT_FALSE(tab.downButton()->isEnabled());
    EXPECT_TRUE(tab.emptyEditor()->isVisible());
    EXPECT_EQ(tab.editor(), nullptr);

    QTest::mouseClick(tab.emptyAddButton(), Qt::LeftButton);
    // An assertion that stops the test, because first() on an empty list is not allowed.
    ASSERT_EQ(m.presets().size(), 1);
    EXPECT_EQ(m.selectedPresetID(), m.presets().first().id);
    ASSERT_NE(tab.editor(), nullptr);
    EXPECT_EQ(tab.editor()->presetId(), m.presets().first().id);
    EXPECT_FALSE(tab.emptyEditor()->isVisible());
    EXPECT_FALSE(tab.emptyNote()->isVisible());
    EXPECT_EQ(m_undo->count(), 1);
    EXPECT_EQ(m_undo->text(0), QStringLiteral("プリセットの追加"));

    QTest::mouseClick(tab.addButton(), Qt::LeftButton);
    ASSERT_EQ(m.presets().size(), 2);
    // A new preset goes to the front of the list and takes the selection, so after the second
    // click the selected id is again that of the first entry, though it is now another preset.
    EXPECT_EQ(m.selectedPresetID(), m.presets().first().id);
    expectRowsFollowTheModel(m);
}

TEST_F(PresetsTabTest, OpeningSelectsTheFirstPresetOnlyWhenNothingIsSelected)
{
    AppModel& m = makeModel();
    const QList<UserPreset> presets = addPresets(m, {"A", "B"});
    showTab(m);
    // Nothing was selected before, so showing the tab picked A.
    EXPECT_EQ(m.selectedPresetID(), presets.at(0).id);
    m_window->hide();
    // The selection changes while the window is hidden. Only the second showing could put it back
    // to A, and it must not, since B is already selected.
    m.setSelectedPresetID(presets.at(1).id);
    m_window->show();
    WidgetShots::settle();
    EXPECT_EQ(m.selectedPresetID(), presets.at(1).id);
    EXPECT_EQ(m_tab->editor()->presetId(), presets.at(1).id);
}

// A dropped preset takes the index its target had. A onto C: without A the list is B, C, D, and A
// goes in at C's old index 2, giving B, C, A, D. C onto A goes in at index 0, giving C, A, B, D.
TEST_F(PresetsTabTest, DroppingMovesThePresetIntoTheTargetsPlace)
{
    struct Case {
        const char* dragged;
        const char* target;
        QStringList expected;
        // Whether the drop line is drawn below the target. It is when the preset moves down the
        // list, because it then lands behind the target; moving up, or onto itself, it is not.
        bool lineBelow;
    };
    const Case cases[] = {
        {"A", "C", {"B", "C", "A", "D"}, true},
        {"C", "A", {"C", "A", "B", "D"}, false},
        {"B", "B", {"A", "B", "C", "D"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dragged) + " onto " + c.target);
        // The model saves its presets to this file, and the cases share the folder, so the four
        // presets of the previous case must be gone before the next model is made.
        QFile::remove(Paths::configDir() + QStringLiteral("presets.json"));
        AppModel& m = makeModel();
        addPresets(m, {"A", "B", "C", "D"});
        PresetsTab& tab = showTab(m);
        // Kept and read again after the drop, so the drop must not delete the target's row object
        // on the spot.
        PresetListRow* target = rowOf(QString::fromLatin1(c.target));
        const QString text = PresetListRow::dragText(rowOf(QString::fromLatin1(c.dragged))->preset().id);
        EXPECT_EQ(text, text.toUpper());
        // 32 hex digits and 4 hyphens: a UUID without braces, in upper case.
        EXPECT_EQ(text.size(), 36);

        // The two events are sent one by one here, not through dragAndDrop, so that the row's
        // state between enter and drop can be checked.
        QMimeData mime;
        mime.setText(text);
        QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(target->isDropping());
        EXPECT_EQ(target->dropsBelow(), c.lineBelow);
        if (c.lineBelow)
            WidgetShots::grab(&tab, QStringLiteral("presets-tab-drop-line"));
        QDropEvent drop(QPoint(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_FALSE(target->isDropping());
        EXPECT_EQ(names(m), c.expected);
        expectRowsFollowTheModel(m);
        // The window goes before the next case makes its own model, so no tab is left showing the
        // old one.
        m_window.reset();
    }
}

TEST_F(PresetsTabTest, TextThatIsNoUuidIsRefusedAndAnUnknownOneChangesNothing)
{
    AppModel& m = makeModel();
    addPresets(m, {"A", "B"});
    showTab(m);
    // B is the name of a preset in the list, but a drop goes by id, so a name is refused like
    // other text.
    EXPECT_FALSE(dragAndDrop(rowOf("A"), QStringLiteral("B")));
    EXPECT_FALSE(dragAndDrop(rowOf("A"), QStringLiteral("not-a-uuid-at-all-0000-000000000000")));
    // The row judges only the form of the text, so a well-formed id is accepted even though no
    // preset has it. The move then finds nothing to do and must not leave an empty step on the
    // undo stack.
    EXPECT_TRUE(dragAndDrop(rowOf("A"), PresetListRow::dragText(QUuid::createUuid())));
    EXPECT_EQ(names(m), (QStringList{"A", "B"}));
    EXPECT_EQ(m_undo->count(), 0);
}

TEST_F(PresetsTabTest, MoveKeysAndButtonsStopAtBothEnds)
{
    AppModel& m = makeModel();
    const QList<UserPreset> presets = addPresets(m, {"A", "B", "C"});
    PresetsTab& tab = showTab(m);
    // The shortcuts work only in an active window.
    ASSERT_TRUE(activate());
    const auto key = [&](Qt::Key k) { QTest::keyClick(m_window.get(), k, Qt::ControlModifier | Qt::AltModifier); };
    m.setSelectedPresetID(presets.at(0).id);
    EXPECT_FALSE(tab.upButton()->isEnabled());
    EXPECT_TRUE(tab.downButton()->isEnabled());
    // A key presses its button for a moment first; a step of the first key would come first.
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    // The step comes some time after the key, so the test waits for its undo entry. A was at the
    // top, so Up does nothing and Down gives B, A, C; the count of exactly 1 below shows that Up
    // left no entry.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_undo->count() > 0; }));
    EXPECT_EQ(names(m), (QStringList{"B", "A", "C"}));
    EXPECT_EQ(m_undo->count(), 1);
    EXPECT_EQ(m_undo->text(0), QStringLiteral("プリセットの並べ替え"));
    EXPECT_EQ(m.selectedPresetID(), presets.at(0).id); // the selection stays on the moved preset
    expectRowsFollowTheModel(m);

    // The list was taken before the move, but its third preset, C, is still last in B, A, C. Now
    // Down is the key without effect, and Up gives B, C, A.
    m.setSelectedPresetID(presets.at(2).id);
    EXPECT_TRUE(tab.upButton()->isEnabled());
    EXPECT_FALSE(tab.downButton()->isEnabled());
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    // The first move's entry is still on the stack, so the wait is for a second one.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_undo->count() > 1; }));
    EXPECT_EQ(names(m), (QStringList{"B", "C", "A"}));
    EXPECT_EQ(m_undo->count(), 2);
    // A click acts at once, unlike the keys, so the order can be checked without waiting.
    QTest::mouseClick(tab.upButton(), Qt::LeftButton);
    EXPECT_EQ(names(m), (QStringList{"C", "B", "A"}));
    expectRowsFollowTheModel(m);
    EXPECT_EQ(tab.upButton()->toolTip(), ToolTip::plain(QStringLiteral("1つ上へ（Ctrl+Alt+↑）")));
}

TEST_F(PresetsTabTest, RowsShowTheAltKeysOfTheFirstNineAndSelectOnClick)
{
    AppModel& m = makeModel();
    QStringList list;
    // Twelve presets are enough both to pass the nine that have a key and to make the list longer
    // than its view.
    for (int i = 1; i <= 12; ++i)
        list << QStringLiteral("P%1").arg(i);
    addPresets(m, list);
    PresetsTab& tab = showTab(m);
    const QList<PresetListRow*> rows = tab.rows();
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows.at(0)->badgeText(), QStringLiteral("Alt+1"));
    EXPECT_EQ(rows.at(8)->badgeText(), QStringLiteral("Alt+9"));
    // Index 9 is the tenth row, the first one without a key.
    EXPECT_EQ(rows.at(9)->badgeText(), QString());
    EXPECT_EQ(rows.at(0)->height(), PresetListRow::rowHeight);

    // The last row is below the fold; selecting it scrolls it into view.
    QTest::mouseClick(rows.at(1), Qt::LeftButton);
    EXPECT_EQ(m.selectedPresetID(), m.presets().at(1).id);
    EXPECT_TRUE(rows.at(1)->isSelected());
    EXPECT_FALSE(rows.at(0)->isSelected());
    m.setSelectedPresetID(m.presets().last().id);
    WidgetShots::settle();
    QScrollArea* scroll = tab.scrollArea();
    // The part of the list in view, in the coordinates of the scrolled content: the bar's value is
    // the content line at the top of the viewport. With a value of 200 and a viewport 300 high,
    // rows must lie within 200 to 499.
    const QRect shown(QPoint(0, scroll->verticalScrollBar()->value()), scroll->viewport()->size());
    EXPECT_TRUE(shown.contains(rows.last()->geometry())) << scroll->verticalScrollBar()->value();
    WidgetShots::grab(m_window.get(), QStringLiteral("presets-tab-scrolled"));
}

TEST_F(PresetsTabTest, ContextMenuActsOnItsOwnRowAndDeleteIsUndoneInPlace)
{
    AppModel& m = makeModel();
    const QList<UserPreset> presets = addPresets(m, {"A", "B", "C"});
    showTab(m);
    // A stays selected while the menus of other rows are used, so an action that went by the
    // selection instead of its own row would show.
    m.setSelectedPresetID(presets.at(0).id);

    // Made without a parent, so the test owns the menu and must delete it.
    std::unique_ptr<QMenu> first(rowOf("A")->makeMenu(nullptr));
    QStringList titles;
    for (QAction* action : first->actions())
        titles << action->text();
    // The empty text is the separator that sets deletion apart.
    EXPECT_EQ(titles, (QStringList{"この内容で始める", "複製", "上へ", "下へ", "", "削除"}));
    EXPECT_FALSE(menuItem(first.get(), "上へ")->isEnabled());
    EXPECT_TRUE(menuItem(first.get(), "下へ")->isEnabled());
    std::unique_ptr<QMenu> last(rowOf("C")->makeMenu(nullptr));
    EXPECT_FALSE(menuItem(last.get(), "下へ")->isEnabled());

    std::unique_ptr<QMenu> middle(rowOf("B")->makeMenu(nullptr));
    menuItem(middle.get(), "削除")->trigger();
    EXPECT_EQ(names(m), (QStringList{"A", "C"}));
    EXPECT_EQ(m.selectedPresetID(), presets.at(0).id); // not the selected one: the selection stays
    expectRowsFollowTheModel(m);
    EXPECT_EQ(m_undo->undoText(), QStringLiteral("プリセットの削除"));
    m_undo->undo();
    EXPECT_EQ(names(m), (QStringList{"A", "B", "C"}));
    // Undo brings back an equal preset, with its old id, at its old index 1 and not at the end.
    EXPECT_EQ(m.presets().at(1), presets.at(1));
    expectRowsFollowTheModel(m);

    std::unique_ptr<QMenu> again(rowOf("C")->makeMenu(nullptr));
    menuItem(again.get(), "複製")->trigger();
    EXPECT_EQ(names(m), (QStringList{"A", "B", "C", "C のコピー"}));
    // Unlike a deletion, duplicating a row that is not selected moves the selection, to the copy.
    EXPECT_EQ(m.selectedPresetID(), m.presets().last().id);
    EXPECT_EQ(m_tab->editor()->presetId(), m.presets().last().id);
    expectRowsFollowTheModel(m);
}

TEST_F(PresetsTabTest, UndoingTheAdditionOfTheSelectedPresetLeavesTheEmptyEditor)
{
    AppModel& m = makeModel();
    addPresets(m, {"A"});
    PresetsTab& tab = showTab(m);
    QTest::mouseClick(tab.addButton(), Qt::LeftButton);
    const QUuid added = *m.selectedPresetID();
    m_undo->undo();
    // Undo leaves the selection alone, so the selected id now names no preset. The tab must cope
    // with such an id by showing the empty editor.
    EXPECT_EQ(m.selectedPresetID(), added);
    EXPECT_EQ(tab.editor(), nullptr);
    EXPECT_TRUE(tab.emptyEditor()->isVisible());
    // Duplicate goes by whether an id is selected, so it stays on, and the click below must find
    // no preset and change nothing. The move buttons need a place in the list, which this id does
    // not have.
    EXPECT_TRUE(tab.duplicateButton()->isEnabled());
    EXPECT_FALSE(tab.upButton()->isEnabled());
    EXPECT_FALSE(tab.downButton()->isEnabled());
    QTest::mouseClick(tab.duplicateButton(), Qt::LeftButton);
    EXPECT_EQ(names(m), QStringList{"A"});
}

TEST_F(PresetsTabTest, AFileThatCannotBeWrittenIsReportedInTheTab)
{
    AppModel& m = makeModel();
    addPresets(m, {"A"});
    PresetsTab& tab = showTab(m);
    EXPECT_FALSE(tab.saveError()->isVisible());
    // A folder in the file's place: no rename can replace it, whoever runs the test.
    const QString file = Paths::configDir() + QStringLiteral("presets.json");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/blocked")));
    QTest::mouseClick(tab.addButton(), Qt::LeftButton);
    // A failed save does not take the change back: the new preset stays in the model, and only the
    // error tells that the file lacks it.
    EXPECT_EQ(m.presets().size(), 2);
    ASSERT_TRUE(m.presetsSaveError());
    EXPECT_TRUE(tab.saveError()->isVisible());
    EXPECT_EQ(tab.saveError()->text(), QStringLiteral("presets.json を保存できませんでした"));
    WidgetShots::grab(m_window.get(), QStringLiteral("presets-tab-save-error"));

    ASSERT_TRUE(QDir(file).removeRecursively());
    // Undo saves as well, and with the folder gone that write succeeds, which clears the error.
    m_undo->undo();
    EXPECT_FALSE(m.presetsSaveError());
    EXPECT_FALSE(tab.saveError()->isVisible());
}

// The list rows and the cards are two views of one model. Both are compared with it after each
// operation and again after each undo, so a view that misses one kind of change is caught at the
// step that caused it.
TEST_F(PresetsTabTest, TheCardsAndTheTabShowTheModelsOrderAfterEveryOperation)
{
    AppModel& m = makeModel();
    addPresets(m, {"A", "B", "C"});
    PresetsTab& tab = showTab(m);
    PresetsSection cards(m);
    const auto expectSameOrder = [&](const char* step) {
        SCOPED_TRACE(step);
        expectRowsFollowTheModel(m);
        const QList<UserPreset> presets = m.presets();
        const QList<PresetCard*> shown = cards.cards();
        // The cards stop at a limit while the rows do not, so only the first presets are compared.
        // The size must match before the loop reads both lists by the same index.
        ASSERT_EQ(shown.size(), std::min<qsizetype>(presets.size(), PresetsSection::cardLimit));
        for (qsizetype i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown.at(i)->preset().id, presets.at(i).id);
    };
    m.setSelectedPresetID(m.presets().at(1).id);
    QTest::mouseClick(tab.duplicateButton(), Qt::LeftButton);
    expectSameOrder("duplicate");
    QTest::mouseClick(tab.upButton(), Qt::LeftButton);
    expectSameOrder("up");
    ASSERT_TRUE(dragAndDrop(rowOf("A"), PresetListRow::dragText(rowOf("C")->preset().id)));
    expectSameOrder("drop");
    QTest::mouseClick(tab.addButton(), Qt::LeftButton);
    expectSameOrder("add");
    // The editor shows the preset just added, so that is the one deleted.
    QTest::mouseClick(tab.editor()->deleteButton(), Qt::LeftButton);
    expectSameOrder("delete");
    // Goes back through the five operations to the seeded presets, which are not on the stack, so
    // the end must be A, B, C again.
    while (m_undo->canUndo()) {
        m_undo->undo();
        expectSameOrder("undo");
    }
    EXPECT_EQ(names(m), (QStringList{"A", "B", "C"}));
}
