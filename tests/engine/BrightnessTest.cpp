/*
 * Checks how Brightness pairs built-in panels with backlights by position and turns a fraction
 * into whole device steps. A test fills the fake backlight, gets a screen's identifier from the
 * fixture and passes it to get or set. The screens are those of the running QGuiApplication, so
 * the tests need two whose names begin with eDP and one other.
 */
#include "engine/Brightness.h"

#include "platform/Backlight.h"
#include "support/FakeBacklight.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

class BrightnessTest : public ::testing::Test {
protected:
    // The built-in panels in the system's order, then the external screen.
    quint32 id(qsizetype screen) const
    {
        QList<QScreen*> screens;
        for (QScreen* s : QGuiApplication::screens()) {
            if (s->name().startsWith(QLatin1String("eDP")))
                screens << s;
        }
        for (QScreen* s : QGuiApplication::screens()) {
            if (!s->name().startsWith(QLatin1String("eDP")))
                screens << s;
        }
        return brightness.displayId(*screens.at(screen));
    }

    FakeBacklight backlight;
    Brightness brightness{backlight};
};

} // namespace

TEST_F(BrightnessTest, BuiltInPanelsTakeTheBacklightsInOrder)
{
    backlight.add(QStringLiteral("firmware-one"), 40, 80);
    backlight.add(QStringLiteral("raw-two"), 3, 4);
    EXPECT_FLOAT_EQ(brightness.get(id(0)).value_or(-1), 0.5f);
    EXPECT_FLOAT_EQ(brightness.get(id(1)).value_or(-1), 0.75f);
    EXPECT_FALSE(brightness.get(id(2))); // the external screen
    EXPECT_FALSE(brightness.set(id(2), 0.5f));

    // The identifier names the backlight, not the screen list of this launch.
    const quint32 first = id(0);
    // id(0) is worked out afresh at every call. With the first backlight gone the first panel
    // takes the second one, so its identifier changes and the old one finds nothing.
    backlight.order.removeFirst();
    EXPECT_NE(id(0), first);
    EXPECT_FALSE(brightness.get(first));
}

TEST_F(BrightnessTest, SetClampsToTheDeviceSteps)
{
    backlight.add(QStringLiteral("panel"), 5, 10);
    struct Case {
        float value;
        qint64 steps;
    };
    // On 10 steps 0.31 makes 3.1 and lands on 3, but 0.01 makes 0.1 and still has to give 1: a
    // value above zero must not turn the panel dark.
    for (const Case& c : {Case{0.31f, 3}, Case{1.5f, 10}, Case{-1.0f, 0}, Case{0.01f, 1}, Case{0.0f, 0}}) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(brightness.set(id(0), c.value));
        EXPECT_EQ(backlight.levels[QStringLiteral("panel")].brightness, c.steps);
    }
    backlight.failWrites = true;
    EXPECT_FALSE(brightness.set(id(0), 0.5f));
}
