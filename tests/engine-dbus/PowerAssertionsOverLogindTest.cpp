/*
 * Takes and releases sets of power assertions through PowerAssertions on top of
 * LogindPowerAssertions, then asks the fake logind and screen saver what is held. The flag given
 * to acquire decides whether the display is kept awake too, which adds a third logind inhibitor
 * and one on the screen saver. Releases may show up late, so most checks after one are polled.
 */
#include "fake-desktop/FakeDesktop.h"

#include "engine/PowerAssertions.h"
#include "platform/LogindPowerAssertions.h"
#include "platform/PowerAssertionService.h"

#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace FakeDesktop;

namespace {

class PowerAssertionsOverLogindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        service = std::make_unique<LogindPowerAssertions>(connection(Bus::system), connection(Bus::session));
        assertions = std::make_unique<PowerAssertions>(*service);
    }

    static QStringList heldReasons()
    {
        QStringList reasons;
        for (const Inhibitor& inhibitor : logindInhibitors()) {
            EXPECT_EQ(inhibitor.who, QStringLiteral("Tavrel app"));
            EXPECT_EQ(inhibitor.pid, static_cast<uint>(getpid()));
            reasons << inhibitor.why;
        }
        return reasons;
    }

    // PowerAssertions is built on the service, so it is declared after it and destroyed before it.
    std::unique_ptr<LogindPowerAssertions> service;
    std::unique_ptr<PowerAssertions> assertions;
};

// The order matters: heldReasons is compared with this list as it stands, and its first two
// entries are the set without the display.
const QStringList allThree{AssertionType::preventUserIdleSystemSleep, AssertionType::preventSystemSleep,
                           AssertionType::preventUserIdleDisplaySleep};

} // namespace

TEST_F(PowerAssertionsOverLogindTest, AcquiredSetIsListedAndAcquiringTwiceHoldsOneSet)
{
    ASSERT_TRUE(assertions->acquire(true));
    EXPECT_EQ(heldReasons(), allThree);
    EXPECT_EQ(screenSaverInhibits().size(), 1);

    // The second acquire replaces the first set, so three inhibitors become two and the screen
    // saver's goes.
    ASSERT_TRUE(assertions->acquire(false));
    ASSERT_TRUE(waitUntil([&] { return heldReasons() == allThree.mid(0, 2); }))
        << heldReasons().join(u',').toStdString();
    ASSERT_TRUE(waitUntil([&] { return screenSaverInhibits().isEmpty(); }));
}

TEST_F(PowerAssertionsOverLogindTest, RefusedSecondTypeReleasesTheFirst)
{
    // The fake logind refuses the second type by its reason, after the first has been granted. A
    // partial set must not stay held.
    mockCall(Bus::system, logind, logindPath, QStringLiteral("RefuseInhibit"), {AssertionType::preventSystemSleep});
    EXPECT_FALSE(assertions->acquire(true));
    EXPECT_TRUE(assertions->ids().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return logindInhibitors().isEmpty(); }));
    EXPECT_TRUE(screenSaverInhibits().isEmpty());
}

TEST_F(PowerAssertionsOverLogindTest, ReleasingIsIdempotent)
{
    // Releasing with nothing held must do no harm.
    assertions->release();
    ASSERT_TRUE(assertions->acquire(true));
    assertions->release();
    assertions->release();
    ASSERT_TRUE(waitUntil([&] { return logindInhibitors().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return screenSaverInhibits().isEmpty(); }));
    ASSERT_TRUE(assertions->acquire(false)); // and it can be taken again
    EXPECT_EQ(heldReasons().size(), 2);
}
