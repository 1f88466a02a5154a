/*
 * Checks the row that sums up the run conditions and the editor that opens from its button. Both
 * work on m_value in the fixture through a Binding, whose write side also counts in m_writes, so a
 * test can see what was written and how often. A typical test builds the field, opens the editor
 * with a click, works its controls and then compares m_value with the summary. A value changed
 * behind the binding shows only after refresh.
 */
#include "ui/WidgetShots.h"

#include "ui/ActionButton.h"
#include "ui/ConditionsEditor.h"
#include "ui/ConditionsField.h"
#include "ui/ElidedLabel.h"
#include "ui/Theme.h"
#include "ui/ToolTip.h"
#include "ui/UIType.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QTest>

namespace {

class ConditionsFieldTest : public WidgetTest {
protected:
    // Both functions reach into the fixture, which outlives the fields that the tests create as
    // locals.
    Binding<RunConditions> binding()
    {
        return {[this] { return m_value; },
                [this](const RunConditions& c) {
                    m_value = c;
                    ++m_writes;
                }};
    }

    // Clicks only while the editor is closed, because a click on the button of an open one closes
    // it.
    ConditionsEditor* open(ConditionsField& field)
    {
        if (!field.isShown())
            QTest::mouseClick(field.changeButton(), Qt::LeftButton);
        return field.editor();
    }

    // Does what a user's choice does: QComboBox does not emit activated when the index is set by
    // code, so the signal is sent by hand.
    void pick(QComboBox* picker, int floor)
    {
        const int index = picker->findData(floor);
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }

    RunConditions m_value;
    int m_writes = 0;
};

} // namespace

TEST_F(ConditionsFieldTest, EmptyConditionsShowNoneAndAnEmptyEditor)
{
    ConditionsField field(binding());
    WidgetShots::grab(&field, QStringLiteral("conditions-field-empty"), 400);
    EXPECT_EQ(field.summary()->text(), QStringLiteral("なし"));
    EXPECT_EQ(field.summary()->color(), Theme::sub());
    EXPECT_EQ(field.summary()->toolTip(), ToolTip::plain(QStringLiteral("条件はありません")));
    EXPECT_EQ(field.changeButton()->kind(), ActionKind::small);
    EXPECT_EQ(field.changeButton()->text(), QStringLiteral("変える…"));

    ConditionsEditor* editor = open(field);
    ASSERT_NE(editor, nullptr);
    WidgetShots::grab(editor->window(), QStringLiteral("conditions-editor"));
    EXPECT_EQ(editor->width(), 400);
    for (QCheckBox* box :
         {editor->untilIdle(), editor->battery(), editor->whileOnPower(), editor->whileExternalDisplay()})
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    // The picker already offers the default of 20% although no floor is stored; the unchecked box
    // tells that it does not apply.
    EXPECT_EQ(editor->floorPicker()->currentText(), QStringLiteral("20%"));
    // Opening the editor alone must not write, or looking at the conditions would change them.
    EXPECT_EQ(m_writes, 0);
    // No check box starts with the keyboard focus.
    WidgetShots::settle();
    EXPECT_FALSE(editor->window()->focusWidget() && editor->window()->focusWidget()->hasFocus());
}

TEST_F(ConditionsFieldTest, IdleNoteQuotesTheTuningNumbers)
{
    // The limits are written out here, so a note that quotes other numbers fails.
    EXPECT_EQ(
        ConditionsEditor::idleNote(),
        QStringLiteral("CPU が 25% 未満、ネットワークが 300 KB/s 未満（30秒の平均）の状態が 3分続いたら終えます"));
}

TEST_F(ConditionsFieldTest, BatteryFloorFollowsTheBoxAndThePicker)
{
    ConditionsField field(binding());
    WidgetShots::grab(&field, QStringLiteral("conditions-field"), 400);
    ConditionsEditor* editor = open(field);

    // Picking 30 with the box off switches it on.
    pick(editor->floorPicker(), 30);
    EXPECT_EQ(m_value.batteryFloor, 30);
    EXPECT_TRUE(editor->battery()->isChecked());
    // Off and on again gives the default, not the floor chosen before.
    editor->battery()->click();
    EXPECT_EQ(m_value.batteryFloor, std::nullopt);
    editor->battery()->click();
    EXPECT_EQ(m_value.batteryFloor, 20);
    // No refresh is called here: a write from the editor updates the summary of the field by
    // itself.
    EXPECT_EQ(field.summary()->text(), m_value.summary());
    EXPECT_EQ(field.summary()->color(), Theme::ink());
}

TEST_F(ConditionsFieldTest, StoredValuesShowAndEveryClickWritesAtOnce)
{
    // Set before the field is built, so that the field and its editor start from a stored value.
    m_value.batteryFloor = 10;
    ConditionsField field(binding());
    WidgetShots::grab(&field, QStringLiteral("conditions-field-stored"), 400);
    ConditionsEditor* editor = open(field);
    EXPECT_TRUE(editor->battery()->isChecked());
    EXPECT_EQ(editor->floorPicker()->currentText(), QStringLiteral("10%"));
    editor->battery()->click();
    EXPECT_EQ(m_value.batteryFloor, std::nullopt);

    editor->whileExternalDisplay()->click();
    EXPECT_TRUE(m_value.whileExternalDisplay);
    // The battery floor was switched off just before, so this is the only condition in the
    // summary.
    EXPECT_EQ(field.summary()->text(), QStringLiteral("外部ディスプレイ接続時だけ"));
    EXPECT_EQ(field.summary()->color(), Theme::ink());
    editor->untilIdle()->click();
    editor->whileOnPower()->click();
    EXPECT_TRUE(m_value.untilIdle && m_value.whileOnPower);
    // One write for each click: battery off, display, idle and power.
    EXPECT_EQ(m_writes, 4);

    // A value changed elsewhere shows after refresh.
    m_value = RunConditions();
    field.refresh();
    EXPECT_FALSE(editor->untilIdle()->isChecked());
    EXPECT_EQ(field.summary()->text(), QStringLiteral("なし"));
}

TEST_F(ConditionsFieldTest, LongSummaryStaysOnOneLineWithAnEllipsis)
{
    // All four conditions together are too long for the 220 pixels of the box.
    m_value = RunConditions{true, 30, true, true};
    QWidget box;
    box.setFixedWidth(220);
    auto* layout = new QHBoxLayout(&box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created with new because the layout hands it to the box, which deletes it.
    auto* field = new ConditionsField(binding());
    layout->addWidget(field);
    WidgetShots::grab(&box, QStringLiteral("conditions-field-long"));
    // text() stays complete while shownText() is what fits, so shortening loses nothing; the
    // tooltip has the whole summary too.
    EXPECT_EQ(field->summary()->text(), m_value.summary());
    EXPECT_TRUE(field->summary()->shownText().endsWith(QStringLiteral("…")));
    EXPECT_EQ(field->summary()->height(), QFontMetrics(UIType::body()).height());
    EXPECT_EQ(field->summary()->toolTip(), ToolTip::plain(m_value.summary()));
}

TEST_F(ConditionsFieldTest, ChangeButtonClosesAnOpenPopover)
{
    ConditionsField field(binding());
    WidgetShots::grab(&field, QStringLiteral("conditions-field-toggle"), 400);
    ASSERT_NE(open(field), nullptr);
    QTest::mouseClick(field.changeButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !field.isShown(); }));
    // Looks once more after pending events have run, so a click that closes the editor and then
    // opens it again would be noticed.
    WidgetShots::settle();
    EXPECT_FALSE(field.isShown());
}
