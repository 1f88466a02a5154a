/*
 * Starts a run through AppModel and checks from outside what it holds and leaves behind. The fake
 * desktop's logind and screen saver list the inhibitors with the process that took them, while the
 * lock file and the history are read back from disk. The run is still going when these are read,
 * so the history entry has its duration but no guarded time yet.
 */
#include "fake-desktop/FakeDesktop.h"

#include "engine/AppModel.h"
#include "engine/PowerAssertions.h"
#include "model/Paths.h"
#include "model/PresetStore.h"
#include "services/LockFile.h"
#include "support/SystemRunTest.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace FakeDesktop;

namespace {

// The system's own power assertions, system watch, timers and recorders.
class AppModelRunTest : public SystemRunTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        TAVREL_REQUIRE_FAKE_DESKTOP();
        makeModel();
    }
};

} // namespace

TEST_F(AppModelRunTest, StartedRunHoldsInhibitorsWithOurPidAndLeavesItsRecords)
{
    const uint pid = static_cast<uint>(QCoreApplication::applicationPid());
    m_model->setChoice(QStringLiteral("1"));

    m_model->start();

    ASSERT_EQ(m_model->phase(), Phase::running);
    QList<Inhibitor> held;
    // The inhibitors may appear some time after start() returns. The last list polled stays in
    // held, so the checks below judge that same list.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            held = logindInhibitors();
            return held.size() == 3;
        },
        30000));
    QStringList what;
    for (const Inhibitor& inhibitor : held) {
        EXPECT_EQ(inhibitor.who, PowerAssertions::name);
        EXPECT_EQ(inhibitor.pid, pid);
        EXPECT_EQ(inhibitor.mode, QStringLiteral("block"));
        what << inhibitor.what;
    }
    what.sort();
    // Two of the three inhibitors block idle and one blocks sleep. Sorting makes the comparison
    // independent of the order in which logind lists them.
    EXPECT_EQ(what, (QStringList{QStringLiteral("idle"), QStringLiteral("idle"), QStringLiteral("sleep")}));
    const QList<ScreenSaverInhibit> inhibits = screenSaverInhibits();
    ASSERT_EQ(inhibits.size(), 1);
    EXPECT_EQ(inhibits[0].pid, pid);

    const auto lock = LockFile(Paths::configDir(), 0).read();
    ASSERT_TRUE(lock);
    EXPECT_EQ(static_cast<uint>(lock->pid), pid);
    // The lock file and the model must agree on the end of the run to the second.
    EXPECT_EQ(lock->endEpoch, m_model->endDate().toSecsSinceEpoch());

    const auto history = PresetStore::load<HistoryEntry>(PresetStore::historyFile());
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 1);
    EXPECT_EQ(history->first().spec.durationKey, QStringLiteral("1"));
    EXPECT_FALSE(history->first().guardedSeconds);
    EXPECT_TRUE(m_alerts.asked.isEmpty());
}
