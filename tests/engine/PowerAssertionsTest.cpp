/*
 * Runs PowerAssertions against a fake service and compares what the two sides report: the ids the
 * object keeps, and the held assertions, create calls and releases the service has recorded. Types
 * are compared as ordered lists, so the order of requests counts as well as the set.
 */
#include "engine/PowerAssertions.h"

#include "support/FakePowerAssertionService.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

class PowerAssertionsTest : public ::testing::Test {
protected:
    // The log lines are shared between tests, and the refusal test compares the whole list, so
    // leftovers would fail it.
    void SetUp() override { TestEnv::logLines().clear(); }

    // Declared before the object built on it, so it is constructed first and destroyed last.
    FakePowerAssertionService service;
    PowerAssertions assertions{service};
};

const QString idleSleep = AssertionType::preventUserIdleSystemSleep;
const QString systemSleep = AssertionType::preventSystemSleep;
const QString displaySleep = AssertionType::preventUserIdleDisplaySleep;

} // namespace

TEST_F(PowerAssertionsTest, DisplayChoiceDecidesTheThirdType)
{
    struct Case {
        bool preventDisplay;
        QStringList types;
    };
    for (const Case& c : {Case{false, {idleSleep, systemSleep}}, Case{true, {idleSleep, systemSleep, displaySleep}}}) {
        ASSERT_TRUE(assertions.acquire(c.preventDisplay));
        EXPECT_EQ(service.heldTypes(), c.types);
        ASSERT_EQ(assertions.ids().size(), c.types.size());
        for (qsizetype i = 0; i < c.types.size(); ++i) {
            EXPECT_EQ(assertions.ids()[i], service.held[i].id);
            EXPECT_EQ(service.held[i].name, QStringLiteral("Tavrel app"));
        }
        // Empties the service for the next case, whose held types are compared as a whole list.
        assertions.release();
    }
}

TEST_F(PowerAssertionsTest, AcquiringTwiceHoldsOneSet)
{
    ASSERT_TRUE(assertions.acquire(true));
    const QList<quint32> first = assertions.ids();
    ASSERT_TRUE(assertions.acquire(true));
    EXPECT_EQ(service.held.size(), 3);
    // The second acquire gave back exactly the three ids of the first, so three are held rather
    // than six.
    EXPECT_EQ(service.releases, first);
    EXPECT_EQ(assertions.ids().size(), 3);
}

TEST_F(PowerAssertionsTest, RefusedSecondTypeGivesBackTheFirstAndStops)
{
    service.refusals.insert(systemSleep, -9);
    EXPECT_FALSE(assertions.acquire(true));
    EXPECT_TRUE(service.held.isEmpty());
    EXPECT_TRUE(assertions.ids().isEmpty());
    EXPECT_EQ(service.createCalls, 2); // the displaySleep type is not tried
    EXPECT_EQ(service.releases.size(), 1);
    EXPECT_EQ(TestEnv::logLines(),
              QStringList{QStringLiteral("Tavrel: PreventSystemSleep の宣言に失敗しました（-9）")});
}

TEST_F(PowerAssertionsTest, ReleasingIsHarmlessWithNothingHeld)
{
    assertions.release();
    ASSERT_TRUE(assertions.acquire(false));
    assertions.release();
    assertions.release();
    // Both releases come from the one acquire(false), which took two types; the calls before and
    // after it add none.
    EXPECT_EQ(service.releases.size(), 2);
    EXPECT_TRUE(service.held.isEmpty());
}
