#include "ui/ActionButton.h"
#include "ui/InputFocusRing.h"
#include "ui/QuietFocusWindow.h"
#include "ui/Theme.h"
#include "ui/WidgetShots.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

class FocusTest : public WidgetTest {
protected:
    // A window with a button, a field and a check box, shown and active.
    template <typename Window> void build(Window& window)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(22, 22, 22, 22);
        button = new ActionButton(ActionKind::sub, QStringLiteral("あとで"));
        field = new QLineEdit;
        box = new QCheckBox(QStringLiteral("処理が終わったら終える"));
        layout->addWidget(button);
        layout->addWidget(field);
        layout->addWidget(box);
        ring = inputFocusRing(field);
        WidgetShots::grab(&window, QStringLiteral("focus-window"));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    ActionButton* button = nullptr;
    QLineEdit* field = nullptr;
    QCheckBox* box = nullptr;
    InputFocusRing* ring = nullptr;
};

} // namespace

TEST_F(FocusTest, ClicksLeaveNoFocusOnControlsButTabStillMovesIt)
{
    QuietFocusWindow window;
    build(window);
    // Showing the window gives no control the focus either.
    EXPECT_FALSE(button->hasFocus());

    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(ring->isLit());

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(ring->isLit());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(box->hasFocus());
    EXPECT_TRUE(box->isChecked());

    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(button->hasFocus());
    WidgetShots::grab(&window, QStringLiteral("focus-tabbed-button"));

    // A control that the program asks to focus does not take it.
    box->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(box->hasFocus());
}

// A focused field that goes away (Return saved it) hands the focus on with the Tab reason; no
// control takes it, since no Tab key was pressed.
TEST_F(FocusTest, FocusPassedOnFromAHiddenFieldShowsNoRing)
{
    QuietFocusWindow window;
    build(window);
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(field->hasFocus());
    WidgetShots::settle();
    field->hide();
    EXPECT_FALSE(box->hasFocus());
    EXPECT_FALSE(button->hasFocus());
}

// The same window without the rule: a click does focus the button.
TEST_F(FocusTest, OrdinaryWindowLetsClicksFocusControls)
{
    QWidget window;
    build(window);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(box->hasFocus());
}

TEST_F(FocusTest, RingLiesThreePixelsOutsideTheFieldAndTakesNoClicks)
{
    QuietFocusWindow window;
    build(window);
    const QRect fieldInWindow(field->mapTo(&window, QPoint(0, 0)), field->size());
    EXPECT_EQ(ring->geometry(), fieldInWindow.adjusted(-3, -3, 3, 3));
    EXPECT_TRUE(ring->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(window.childAt(fieldInWindow.topLeft() + QPoint(1, 1)), field);

    field->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(ring->isLit());
    WidgetShots::grab(&window, QStringLiteral("focus-ring"));

    // The ring follows its field when the layout moves it.
    window.layout()->setContentsMargins(40, 40, 40, 40);
    window.layout()->activate();
    WidgetShots::settle();
    EXPECT_EQ(ring->geometry(), QRect(field->mapTo(&window, QPoint(0, 0)), field->size()).adjusted(-3, -3, 3, 3));
}

// The field's text keeps clear of its border, whose corners have the ring's radius.
TEST_F(FocusTest, FieldWithARingHasRoundedCornersAndRoomForTheCaret)
{
    QuietFocusWindow window;
    build(window);
    field->setText(QStringLiteral("会議"));
    const QImage image = WidgetShots::grab(field, QStringLiteral("focus-field-look"));
    const QColor ground = Theme::ground().now();
    // Just inside the corner lies the ground, outside the rounded border.
    EXPECT_EQ(image.pixelColor(0, 1), ground);
    EXPECT_EQ(image.pixelColor(1, 0), ground);
    // Along the middle: the border, then at least 5 pixels of ground before the first glyph.
    const int y = image.height() / 2;
    int x = 0;
    while (x < image.width() && image.pixelColor(x, y) != ground)
        ++x;
    const int clearFrom = x;
    while (x < image.width() && image.pixelColor(x, y) == ground)
        ++x;
    EXPECT_LE(clearFrom, 2);
    EXPECT_GE(x - clearFrom, 5);
}
