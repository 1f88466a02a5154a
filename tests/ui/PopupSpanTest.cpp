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
