#include "fake-desktop/FakeDesktop.h"

#include "engine/AppModel.h"
#include "engine/PowerAssertions.h"
#include "model/Paths.h"
#include "model/PresetStore.h"
#include "services/LockFile.h"
#include "shell/SystemObjects.h"
#include "shell/SystemRunServices.h"
#include "support/FakeRunServices.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace FakeDesktop;

namespace {

// A run controller on the system's own power assertions, system watch, timers and recorders; only
// the questions, the lid-closed steps, the fingerprint check and the notices are stand-ins, so that
// nothing waits for a person or reaches the machine's administrator settings.
class AppModelRunTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        TAVREL_REQUIRE_FAKE_DESKTOP();
        SystemObjects::install();
        AppModel::Services services;
        services.alerts = &m_alerts;
        services.lid = &m_lid;
        services.touchID = &m_touchID;
        services.notices = &m_notices;
        services.apps = &m_apps;
        m_model = std::make_unique<AppModel>(m_system.complete(std::move(services)));
    }

    void TearDown() override
    {
        m_model.reset();
        TempHomeTest::TearDown();
    }

    SystemRunServices m_system;
    FakeRunAlerts m_alerts;
    FakeLidControl m_lid;
    FakeTouchIDControl m_touchID;
    FakeRunNotices m_notices;
    FakeRunningApps m_apps;
    std::unique_ptr<AppModel> m_model;
};

} // namespace

TEST_F(AppModelRunTest, StartedRunHoldsInhibitorsWithOurPidAndLeavesItsRecords)
{
    const uint pid = static_cast<uint>(QCoreApplication::applicationPid());
    m_model->setChoice(QStringLiteral("1"));

    m_model->start();

    ASSERT_EQ(m_model->phase(), Phase::running);
    QList<Inhibitor> held;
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
    EXPECT_EQ(what, (QStringList{QStringLiteral("idle"), QStringLiteral("idle"), QStringLiteral("sleep")}));
    const QList<ScreenSaverInhibit> inhibits = screenSaverInhibits();
    ASSERT_EQ(inhibits.size(), 1);
    EXPECT_EQ(inhibits[0].pid, pid);

    const auto lock = LockFile(Paths::configDir(), 0).read();
    ASSERT_TRUE(lock);
    EXPECT_EQ(static_cast<uint>(lock->pid), pid);
    EXPECT_EQ(lock->endEpoch, m_model->endDate().toSecsSinceEpoch());

    const auto history = PresetStore::load<HistoryEntry>(PresetStore::historyFile());
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 1);
    EXPECT_EQ(history->first().spec.durationKey, QStringLiteral("1"));
    EXPECT_FALSE(history->first().guardedSeconds);
    EXPECT_TRUE(m_alerts.asked.isEmpty());
}
