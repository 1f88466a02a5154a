#include "ui/PopupSpan.h"

#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

TEST(PopupSpanTest, APopupStartsWhereAskedWhenItFitsElseAtTheNearestEdge)
{
    const QRect span(100, 0, 600, 400);
    const struct {
        int x, width, expected;
    } cases[] = {
        {300, 200, 300}, // fits
        {600, 200, 500}, // past the right edge: slid left
        {50, 200, 100},  // past the left edge: slid right
        {500, 200, 500}, // touching the right edge
        {300, 800, 100}, // wider than the window: its left edge
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopupSpan::inside(c.x, c.width, span), c.expected) << c.x << " " << c.width;
}

TEST(PopupSpanTest, APopupOpensBelowItsAnchorWhenItFitsElseAboveElseAtTheTop)
{
    const QRect span(0, 100, 600, 400); // rows 100 to 499
    const struct {
        int top, bottom, height, gap, expected;
    } cases[] = {
        {150, 180, 200, 4, 184}, // fits below
        {150, 180, 316, 4, 184}, // ends on the last row
        {150, 180, 317, 4, 100}, // one row too many below, no room above: the top
        {440, 470, 355, 4, 100}, // near the bottom, no room above either: the top
        {470, 500, 355, 4, 111}, // near the bottom: above
        {200, 200, 250, 0, 200}, // a point: below it
        {400, 400, 250, 0, 150}, // a point: above it
        {300, 330, 500, 4, 100}, // higher than the span: its top
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopupSpan::belowOrAbove(c.top, c.bottom, c.height, c.gap, span), c.expected)
            << c.top << " " << c.bottom << " " << c.height;
}

TEST(PopupSpanTest, ASubmenuOpensBesideItsItemOnTheSideWhereItFits)
{
    const QRect span(100, 0, 600, 400); // columns 100 to 699
    const struct {
        int left, right, width, expected;
    } cases[] = {
        {200, 360, 200, 360}, // fits on the right
        {400, 500, 200, 500}, // ends on the last column
        {400, 560, 200, 200}, // not on the right: on the left
        {300, 560, 200, 100}, // on the left, touching the edge
        {250, 560, 200, 500}, // fits on neither side: inside, over the item
        {150, 300, 700, 100}, // wider than the window: its left edge
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopupSpan::beside(c.left, c.right, c.width, span), c.expected) << c.left << " " << c.right;
}

TEST(PopupSpanTest, APopupSlidesInsideTheSpanFromTopToBottom)
{
    const QRect span(0, 100, 600, 400);
    EXPECT_EQ(PopupSpan::insideHeight(200, 100, span), 200);
    EXPECT_EQ(PopupSpan::insideHeight(450, 100, span), 400);
    EXPECT_EQ(PopupSpan::insideHeight(50, 100, span), 100);
    EXPECT_EQ(PopupSpan::insideHeight(200, 500, span), 100);
}

TEST(PopupSpanTest, AMenusWindowIsTheFirstWindowUpItsParentsThatIsNoPopup)
{
    QWidget window;
    QWidget* button = new QWidget(&window);
    QMenu menu(button);
    QMenu sub(&menu);
    EXPECT_EQ(PopupSpan::owner(menu), &window);
    EXPECT_EQ(PopupSpan::owner(sub), &window);
    EXPECT_EQ(PopupSpan::owner(window), nullptr);
}
