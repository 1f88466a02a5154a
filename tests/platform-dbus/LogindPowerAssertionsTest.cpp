/*
 * Checks that power assertions become logind inhibitor locks, and that the display type also asks
 * the screen saver service. Each test creates assertions through the service object, then asks the
 * mocks what is held on the two buses. A lock ends by release or with the service object, and the
 * mocks notice that with a delay, so the tests wait for the lists to become empty.
 */
#include "fake-desktop/FakeDesktop.h"

#include "platform/LogindPowerAssertions.h"

#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace FakeDesktop;

namespace {

class LogindPowerAssertionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        service = std::make_unique<LogindPowerAssertions>(connection(Bus::system), connection(Bus::session));
    }

    // Held by pointer so that a test can destroy the service before its own end.
    std::unique_ptr<LogindPowerAssertions> service;
    const QString name = QStringLiteral("Tavrel app");
};

} // namespace

TEST_F(LogindPowerAssertionsTest, TypesMapToLogindLocksAndTheDisplayTypeAlsoToTheScreenSaver)
{
    struct Case {
        QString type;
        QString what;
        // Whether the type also takes an inhibit at the screen saver, on top of the logind lock.
        bool screenSaver;
    };
    const QList<Case> cases{{AssertionType::preventUserIdleSystemSleep, QStringLiteral("idle"), false},
                            {AssertionType::preventSystemSleep, QStringLiteral("sleep"), false},
                            {AssertionType::preventUserIdleDisplaySleep, QStringLiteral("idle"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        const PowerAssertionService::Created created = service->create(c.type, name);
        ASSERT_TRUE(created.ok()) << created.code;
        const QList<Inhibitor> held = logindInhibitors();
        ASSERT_EQ(held.size(), 1);
        EXPECT_EQ(held[0].what, c.what);
        EXPECT_EQ(held[0].who, name);
        // The assertion type itself is sent as the reason, so a lock can be traced back to its
        // type.
        EXPECT_EQ(held[0].why, c.type);
        EXPECT_EQ(held[0].mode, QStringLiteral("block"));
        EXPECT_EQ(held[0].pid, static_cast<uint>(getpid()));
        const QList<ScreenSaverInhibit> inhibits = screenSaverInhibits();
        // Checks for none as well as for one, and stops before the index below could miss.
        ASSERT_EQ(inhibits.size(), c.screenSaver ? 1 : 0);
        if (c.screenSaver) {
            EXPECT_EQ(inhibits[0].application, name);
            EXPECT_EQ(inhibits[0].reason, c.type);
        }

        service->release(created.id);
        // Both lists must be empty before the next round, which expects to find exactly one lock.
        ASSERT_TRUE(waitUntil([&] { return logindInhibitors().isEmpty(); }));
        ASSERT_TRUE(waitUntil([&] { return screenSaverInhibits().isEmpty(); }));
        service->release(created.id); // a second time: ignored
    }
}

TEST_F(LogindPowerAssertionsTest, RefusalsAreNegativeCodesAndHoldNothing)
{
    // The mock refuses by the reason text, which is the assertion type.
    mockCall(Bus::system, logind, logindPath, QStringLiteral("RefuseInhibit"), {AssertionType::preventSystemSleep});
    const PowerAssertionService::Created refused = service->create(AssertionType::preventSystemSleep, name);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.code, -9); // the mock's AccessDenied
    EXPECT_TRUE(logindInhibitors().isEmpty());

    // A type with no matching lock fails and leaves nothing held.
    EXPECT_FALSE(service->create(QStringLiteral("SomethingElse"), name).ok());
    EXPECT_TRUE(logindInhibitors().isEmpty());

    ASSERT_TRUE(stopService(Bus::system, logind));
    EXPECT_FALSE(service->create(AssertionType::preventUserIdleSystemSleep, name).ok());
}

TEST_F(LogindPowerAssertionsTest, DisplayTypeHoldsWithoutAScreenSaverService)
{
    // The screen saver part is an extra: the logind lock alone is enough for success, and release
    // has to cope with the missing inhibit.
    ASSERT_TRUE(stopService(Bus::session, screenSaver));
    const PowerAssertionService::Created created = service->create(AssertionType::preventUserIdleDisplaySleep, name);
    ASSERT_TRUE(created.ok()) << created.code;
    EXPECT_EQ(logindInhibitors().size(), 1);
    service->release(created.id);
    ASSERT_TRUE(waitUntil([&] { return logindInhibitors().isEmpty(); }));
}

TEST_F(LogindPowerAssertionsTest, ClosingTheServiceObjectEndsItsLocks)
{
    // The id is not kept, so nothing but the end of the service object can release this lock.
    ASSERT_TRUE(service->create(AssertionType::preventSystemSleep, name).ok());
    ASSERT_EQ(logindInhibitors().size(), 1);
    service.reset();
    ASSERT_TRUE(waitUntil([&] { return logindInhibitors().isEmpty(); }));
}
