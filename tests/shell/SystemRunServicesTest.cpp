/*
 * Checks how SystemRunServices::complete() fills in the services for a run controller. Services
 * that the caller supplies must come back unchanged, and empty ones are replaced by the system's
 * own. The second test empties just a few of the harness fakes, so the others keep standing in for
 * the real machine.
 */
#include "shell/SystemRunServices.h"

#include "engine/QtTimerFactory.h"
#include "model/Paths.h"
#include "model/TestHooks.h"
#include "platform/BootClock.h"
#include "services/LockFile.h"
#include "support/AppModelHarness.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class SystemRunServicesTest : public AppModelHarness {
protected:
    // Part of the fixture, so it outlives the services that a test receives from it.
    SystemRunServices m_system;
};

} // namespace

TEST_F(SystemRunServicesTest, WhatTheCallerGaveStays)
{
    const AppModel::Services given = m_system.complete(services());
    EXPECT_EQ(given.timers, &m_timers);
    EXPECT_EQ(given.alerts, &m_alerts);
    EXPECT_EQ(given.assertionService, &m_assertions);
    EXPECT_EQ(given.lock, m_lock.get());
    EXPECT_EQ(given.lid, &m_lid);
    EXPECT_EQ(given.touchID, &m_touchID);
    EXPECT_EQ(given.watch, m_watch.get());
    EXPECT_EQ(given.apps, &m_apps);
    EXPECT_EQ(given.notices, &m_notices);
    EXPECT_EQ(given.thermal, m_thermal.get());
    EXPECT_EQ(given.samples, m_samples.get());
    EXPECT_EQ(given.closedLog, m_closedLog.get());
    // The fixture holds no pointer to this dimmer, so its type is checked instead of its identity.
    EXPECT_NE(dynamic_cast<FakeDisplayDimmer*>(given.dimmer.get()), nullptr);
    EXPECT_EQ(given.pid, lidPid);
    EXPECT_EQ(given.clock(), m_time);
}

// The seams that reach nothing outside the process, left empty: the system's own fill them.
TEST_F(SystemRunServicesTest, EmptySeamsTakeTheSystemsOwn)
{
    AppModel::Services s = services();
    s.clock = {};
    s.elapsedClock = {};
    s.timers = nullptr;
    s.lock = nullptr;
    // Zero counts as not given and is replaced by this process's id.
    s.pid = 0;
    s.pmsetPath.clear();
    s.endActionHeld = {};
    const AppModel::Services filled = m_system.complete(std::move(s));

    ASSERT_TRUE(filled.clock);
    EXPECT_EQ(filled.clock().timeSpec(), Qt::UTC);
    ASSERT_TRUE(filled.elapsedClock);
    // The clock moves on between calls, so the reading has to lie between one taken before and one
    // taken after.
    const qint64 before = BootClock::msecs();
    const qint64 read = filled.elapsedClock();
    EXPECT_GE(read, before);
    EXPECT_LE(read, BootClock::msecs());
    EXPECT_NE(dynamic_cast<QtTimerFactory*>(filled.timers), nullptr);
    const auto own = static_cast<qint32>(QCoreApplication::applicationPid());
    EXPECT_EQ(filled.pid, own);
    ASSERT_NE(filled.lock, nullptr);
    EXPECT_EQ(filled.lock->path(), Paths::lockFile());
    filled.lock->write(0, QString());
    // The pid read back is this process's own, although write() was not given it.
    EXPECT_EQ(filled.lock->read().value_or(LockInfo{}).pid, own);
    EXPECT_EQ(filled.pmsetPath, TestHooks::pmsetPath());
    ASSERT_TRUE(filled.endActionHeld);
    EXPECT_FALSE(filled.endActionHeld());
    // Set after complete(), so the answer must come from the environment at the time of the call
    // and not from a value kept earlier.
    setEnv({{QStringLiteral("TAVREL_SELFTEST"), home() + QStringLiteral("/report.txt")}});
    EXPECT_TRUE(filled.endActionHeld()) << "the self-test never puts the machine to sleep";
}
