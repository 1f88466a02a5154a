/*
 * Checks how ActionButton looks and reacts: its size, font, fill and opacity at rest, hovered,
 * pressed and disabled, and the clicks it takes from mouse and keys. Looks are read from the
 * button's own accessors and compared with Theme and UIType values, so no pixels are compared
 * here. Hovering is simulated by the hover helper, which sends no matching leave event, so resting
 * values have to be checked before it is called.
 */
#include "ui/ActionButton.h"
#include "ui/Theme.h"
#include "ui/UIType.h"
#include "ui/WidgetShots.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

class ActionButtonTest : public WidgetTest {};

// Sends the enter event straight to the button, so no real pointer has to move; sendEvent delivers
// it before returning, and the new state can be read at once.
void hover(ActionButton& button)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
}

} // namespace

TEST_F(ActionButtonTest, KindsHaveTheirHeightPaddingFontAndFills)
{
    const struct {
        ActionKind kind;
        const char* name;
        int height;
        int padding;
        const QFont& font;
        // Empty for a kind that paints no ground at rest. This pair is resolved with now() at the
        // comparison, while hoverFill is already resolved here.
        std::optional<ColorPair> fill;
        QColor hoverFill;
    } kinds[] = {
        {ActionKind::primary, "primary", 36, 14, UIType::bodyBold(), Theme::accent(), Theme::accent().now(0.88)},
        {ActionKind::sub, "sub", 36, 14, UIType::body(), Theme::surface(), Theme::hover().now()},
        {ActionKind::stop, "stop", 36, 14, UIType::bodyBold(), Theme::stopSoft(), Theme::stop().now(0.18)},
        {ActionKind::small, "small", 30, 10, UIType::note(), Theme::surface(), Theme::hover().now()},
        {ActionKind::ghost, "ghost", 36, 14, UIType::body(), std::nullopt, Theme::surface().now()},
        {ActionKind::raised, "raised", 36, 14, UIType::body(), Theme::ground(), Theme::hover().now()},
        {ActionKind::raisedSmall, "raisedSmall", 30, 10, UIType::note(), Theme::ground(), Theme::hover().now()},
    };
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    QList<ActionButton*> buttons;
    for (const auto& k : kinds) {
        buttons << new ActionButton(k.kind, QStringLiteral("延長する"));
        // The layout hands each button to row, which deletes it; the list only borrows the
        // pointers, in the same order as kinds, so one index serves both.
        layout->addWidget(buttons.back());
    }
    WidgetShots::grab(&row, QStringLiteral("action-kinds"));

    for (int i = 0; i < int(std::size(kinds)); ++i) {
        const auto& k = kinds[i];
        ActionButton& button = *buttons.at(i);
        SCOPED_TRACE(k.name);
        // The label's width is rounded up before both paddings are added: a label 60.3 wide gives
        // 61 + 2 * 14 = 89 for a 36-high kind and 61 + 2 * 10 = 81 for a 30-high one.
        const int text = int(std::ceil(QFontMetricsF(k.font).horizontalAdvance(QStringLiteral("延長する"))));
        EXPECT_EQ(button.size(), QSize(text + 2 * k.padding, k.height));
        EXPECT_EQ(button.font(), k.font);
        EXPECT_EQ(button.currentFill().has_value(), k.fill.has_value());
        if (k.fill) {
            EXPECT_EQ(*button.currentFill(), k.fill->now());
        }
        hover(button);
        ASSERT_TRUE(button.isHovering());
        // A missing fill is unequal to any colour, so the ghost kind must have gained one by now.
        EXPECT_EQ(button.currentFill(), k.hoverFill);
        EXPECT_EQ(button.currentOpacity(), 1.0);
    }
}

TEST_F(ActionButtonTest, DisabledPrimaryIsDimmedAndIgnoresThePointer)
{
    ActionButton button(ActionKind::primary, QStringLiteral("始める"));
    button.setEnabled(false);
    WidgetShots::grab(&button, QStringLiteral("action-primary-disabled"));
    hover(button);
    EXPECT_EQ(button.currentOpacity(), 0.45);
    // Still the resting accent, not the 0.88 shade an enabled primary button takes under the
    // pointer.
    EXPECT_EQ(button.currentFill(), Theme::accent().now());
}

TEST_F(ActionButtonTest, PressedButtonIsDrawnAtThreeQuarters)
{
    ActionButton button(ActionKind::small, QStringLiteral("コピー"));
    // Sets the pressed state without a mouse event, so it holds through both groups of checks.
    button.setDown(true);
    EXPECT_EQ(button.currentOpacity(), 0.75);
    EXPECT_EQ(button.currentFill(), Theme::surface().now());
    // Pressing and hovering are independent: the fill changes while the opacity stays at 0.75.
    hover(button);
    EXPECT_EQ(button.currentOpacity(), 0.75);
    EXPECT_EQ(button.currentFill(), Theme::hover().now());
}

TEST_F(ActionButtonTest, ButtonInADisabledContainerLooksDisabled)
{
    QWidget container;
    auto* button = new ActionButton(ActionKind::sub, QStringLiteral("あとで"), &container);
    // Only the container is disabled; Qt passes that on to its children, and the button has to
    // notice it without a call of its own.
    container.setEnabled(false);
    EXPECT_EQ(button->currentOpacity(), 0.45);
}

TEST_F(ActionButtonTest, WholePillTakesClicksButNotItsRoundedCorners)
{
    ActionButton button(ActionKind::sub, QStringLiteral("あとで"));
    WidgetShots::grab(&button, QStringLiteral("action-sub"));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // In the padding, well away from the text.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(4, button.height() / 2));
    EXPECT_EQ(clicked.count(), 1);
    // With ends rounded at half the 36-pixel height, (1, 1) lies about 24 from the centre (18,
    // 18), outside the radius of 18; the earlier point (4, 18) lies 14 away, inside. The count
    // staying at 1 shows the corner was missed.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ActionButtonTest, DefaultAndCancelActionsAnswerReturnAndEscape)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* start = new ActionButton(ActionKind::primary, QStringLiteral("始める"));
    auto* later = new ActionButton(ActionKind::sub, QStringLiteral("あとで"));
    start->makeDefaultAction();
    later->makeCancelAction();
    layout->addWidget(start);
    layout->addWidget(later);
    WidgetShots::grab(&window, QStringLiteral("action-default-cancel"));
    window.activateWindow();
    // The keys below are sent only once the window is active; otherwise the test ends here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QSignalSpy started(start, &QAbstractButton::clicked);
    QSignalSpy cancelled(later, &QAbstractButton::clicked);
    // The key goes to the window, not to either button, so the answer must not depend on which
    // button has the focus. The click is awaited because it may come after keyClick returns.
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return started.count() == 1; }));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancelled.count() == 1; }));
    // Checked again after Escape, which must not have set off the default action too.
    EXPECT_EQ(started.count(), 1);
}

TEST_F(ActionButtonTest, IconAndTextLabelIsMeasuredAsOneRow)
{
    ActionButton button(ActionKind::small,
                        {LabelPart::iconPart(QStringLiteral("tune")), LabelPart::textPart(QStringLiteral("変える…"))},
                        4);
    WidgetShots::grab(&button, QStringLiteral("action-icon-text"));
    // Icon 16, gap 4 and text are summed before rounding up; the small kind's padding of 10 on
    // each side makes the 20 added below. A text 41.3 wide gives 62, and a button 82 wide.
    const int text =
        int(std::ceil(16 + 4 + QFontMetricsF(UIType::note()).horizontalAdvance(QStringLiteral("変える…"))));
    EXPECT_EQ(button.width(), text + 20);
    // The icon's name must not appear in the button's text.
    EXPECT_EQ(button.text(), QStringLiteral("変える…"));
}
