#include "ui/ShownWatch.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

TEST(ShownWatchTest, RunsWhileTheWidgetIsShownAndStopsOnceForEachStart)
{
    int users = 0;
    int starts = 0;
    auto window = std::make_unique<QWidget>();
    auto* child = new QWidget(window.get());
    auto watch = std::make_unique<ShownWatch>(
        *child,
        [&] {
            ++users;
            ++starts;
        },
        [&] { --users; });
    EXPECT_EQ(users, 0); // made hidden

    window->show();
    EXPECT_EQ(users, 1);
    EXPECT_TRUE(watch->isWatching());
    child->show(); // already shown: no second start
    EXPECT_EQ(starts, 1);

    window->hide(); // the parent hides: so does the child
    EXPECT_EQ(users, 0);
    child->hide();
    EXPECT_EQ(users, 0);
    window->show();
    EXPECT_EQ(users, 0); // hidden by hand, stays hidden
    child->show();
    EXPECT_EQ(users, 1);
    EXPECT_EQ(starts, 2);

    watch.reset(); // going while shown stops it
    EXPECT_EQ(users, 0);
}

TEST(ShownWatchTest, AWidgetAlreadyOnScreenStartsAtOnce)
{
    int users = 0;
    QWidget window;
    window.show();
    {
        const ShownWatch watch(
            window, [&] { ++users; }, [&] { --users; });
        EXPECT_EQ(users, 1);
    }
    EXPECT_EQ(users, 0);
}
