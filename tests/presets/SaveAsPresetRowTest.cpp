/*
 * Checks the row that saves a run's settings as a preset under a typed name. The row starts with
 * an empty name field, and a successful save swaps the field for a confirmation and an edit
 * button. The name can be submitted by the button or by Return, and the tests use both. A save
 * that cannot reach the file leaves the row open for another try, though the model already holds
 * the preset.
 */
#include "views/ViewTest.h"

#include "model/Paths.h"
#include "model/PresetStore.h"
#include "presets/SaveAsPresetRow.h"
#include "ui/ActionButton.h"
#include "ui/MIcon.h"
#include "ui/SubmitField.h"
#include "ui/TextLabel.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// The row in a window of its own, which keeps its undo stack as the shell's windows do.
class SaveAsPresetRowTest : public ViewTest {
protected:
    // The window owns the layout, the row and the undo stack, so the returned reference lasts only
    // until the window is reset.
    SaveAsPresetRow& showRow(AppModel& m, const RunSpec& spec)
    {
        m_window = std::make_unique<QWidget>();
        // The stack is not passed to the row; it is a child of the window, and the row's addition
        // is expected to land on it.
        m_undo = new QUndoStack(m_window.get());
        auto* column = new QVBoxLayout(m_window.get());
        column->setContentsMargins(16, 16, 16, 16);
        m_row = new SaveAsPresetRow(m, spec);
        column->addWidget(m_row);
        m_window->resize(600, 80);
        m_window->show();
        m_window->activateWindow();
        // Return reaches the name field only in an active window. This is an EXPECT because an
        // ASSERT returns without a value, which a function returning a reference cannot do.
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        return *m_row;
    }

    void TearDown() override
    {
        // The row was built on the model, so it goes before the base class cleans up.
        m_window.reset();
        ViewTest::TearDown();
    }

    // Fills the fields with telling values, such as 6 and 45 for the time, so that one lost or
    // swapped on the way into the preset makes the comparison fail.
    static RunSpec fullSpec()
    {
        RunSpec spec;
        spec.kind = RunSpec::Kind::watch;
        spec.durationKey = QStringLiteral("4");
        spec.untilHour = 6;
        spec.untilMinute = 45;
        spec.customSeconds = 1234;
        spec.appBundleID = QStringLiteral("org.example.Player");
        spec.appName = QStringLiteral("Player");
        spec.preventDisplay = true;
        spec.thenAction = QStringLiteral("sleep");
        spec.lid = true;
        spec.conditions = RunConditions{true, 20, false, true};
        spec.dimMinutes = 10;
        return spec;
    }

    std::unique_ptr<QWidget> m_window;
    // Not owned: this and the row below belong to the window and are invalid once it is gone.
    QUndoStack* m_undo = nullptr;
    SaveAsPresetRow* m_row = nullptr;
};

} // namespace

TEST_F(SaveAsPresetRowTest, SavesTheTrimmedNameAndItsUndoRemovesThePreset)
{
    AppModel& m = makeModel();
    SaveAsPresetRow& row = showRow(m, fullSpec());
    for (const Appearance look : {Appearance::light, Appearance::dark}) {
        AppearanceState::shared().setAppearance(look);
        WidgetShots::grab(m_window.get(), look == Appearance::dark ? QStringLiteral("save-row-before-dark")
                                                                   : QStringLiteral("save-row-before"));
    }
    EXPECT_FALSE(row.star()->fill());
    EXPECT_EQ(row.prompt()->text(), QStringLiteral("この内容を保存"));
    EXPECT_FALSE(row.saveButton()->isEnabled());
    // An ideographic space and a tab: a name of blanks alone counts as empty.
    row.nameField()->setText(QStringLiteral("\u3000\t"));
    EXPECT_FALSE(row.saveButton()->isEnabled());
    // Return does not pass through the button, so it has to refuse the blank name by itself.
    QTest::keyClick(row.nameField(), Qt::Key_Return);
    EXPECT_TRUE(m.presets().isEmpty());

    // Both the wide and the plain blanks go from the two ends, leaving 発表.
    row.nameField()->setText(QStringLiteral("\u3000 発表 \u3000"));
    QTest::mouseClick(row.saveButton(), Qt::LeftButton);
    ASSERT_EQ(m.presets().size(), 1);
    const UserPreset saved = m.presets().first();
    EXPECT_EQ(saved.name, QStringLiteral("発表"));
    EXPECT_EQ(saved.icon, QStringLiteral("coffee"));
    EXPECT_EQ(saved.spec, fullSpec());
    EXPECT_EQ(row.savedName(), QStringLiteral("発表"));
    EXPECT_TRUE(row.star()->fill());
    EXPECT_TRUE(row.savedLabel()->isVisible());
    EXPECT_EQ(row.savedLabel()->text(), QStringLiteral("「発表」をプリセットに保存しました"));
    EXPECT_TRUE(row.editButton()->isVisible());
    EXPECT_EQ(row.editButton()->kind(), ActionKind::raisedSmall);
    EXPECT_FALSE(row.nameField()->isVisible());
    for (const Appearance look : {Appearance::light, Appearance::dark}) {
        AppearanceState::shared().setAppearance(look);
        WidgetShots::grab(m_window.get(), look == Appearance::dark ? QStringLiteral("save-row-after-dark")
                                                                   : QStringLiteral("save-row-after"));
    }

    ASSERT_EQ(m_undo->count(), 1);
    EXPECT_EQ(m_undo->text(0), QStringLiteral("プリセットの追加"));
    m_undo->undo();
    EXPECT_TRUE(m.presets().isEmpty());
    // Undo must reach the file too, not just the list in memory.
    EXPECT_EQ(PresetStore::load<UserPreset>(PresetStore::presetsFile()), QList<UserPreset>());
    EXPECT_TRUE(row.savedLabel()->isVisible()); // the confirmation stays
}

TEST_F(SaveAsPresetRowTest, AnUnwrittenFileIsReportedAndTheRowStaysUnsaved)
{
    AppModel& m = makeModel();
    SaveAsPresetRow& row = showRow(m, fullSpec());
    const QString file = Paths::configDir() + QStringLiteral("presets.json");
    // Nothing has been saved yet, so the name is free and a folder can take the file's place. It
    // holds another folder, so it is not empty either.
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/blocked")));
    row.nameField()->setText(QStringLiteral("会議"));
    QTest::keyClick(row.nameField(), Qt::Key_Return);
    EXPECT_FALSE(row.savedName());
    EXPECT_FALSE(row.star()->fill());
    EXPECT_TRUE(row.nameField()->isVisible());
    EXPECT_TRUE(row.errorLabel()->isVisible());
    EXPECT_EQ(row.errorLabel()->text(), QStringLiteral("presets.json を保存できませんでした"));
    WidgetShots::grab(m_window.get(), QStringLiteral("save-row-error"));
    // The failed save has already put the preset into the model. The row must remember this, or
    // the next try would add a second one.
    ASSERT_EQ(m.presets().size(), 1);

    // Once the file can be written, saving again writes the same preset, not a second one.
    ASSERT_TRUE(QDir(file).removeRecursively());
    QTest::keyClick(row.nameField(), Qt::Key_Return);
    EXPECT_EQ(row.savedName(), QStringLiteral("会議"));
    EXPECT_FALSE(row.errorLabel()->isVisible());
    ASSERT_EQ(m.presets().size(), 1);
    // The file now holds what the model holds, so the second try really wrote it.
    EXPECT_EQ(PresetStore::load<UserPreset>(file), m.presets());
    // Both tries together leave one entry, so a single undo takes the preset away.
    EXPECT_EQ(m_undo->count(), 1);
}
