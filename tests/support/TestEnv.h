#pragma once

#include "model/TestHooks.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace TestEnv {

void installGlobals();

// Lines written to the system log since the last clear.
QStringList& logLines();

// Runs the event loop until the condition holds or the time is up; use it as
// ASSERT_TRUE(TestEnv::waitUntil(...)) (a timed-out QTRY_* would go unseen by Google Test).
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

} // namespace TestEnv

// A test with its own temporary HOME and configuration folder, and XDG_CONFIG_HOME inside that
// HOME (so the user defaults and the autostart folder are the test's own too); the environment
// copies of the test switches are replaced by `env` (the process environment is never consulted).
class TempHomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the switches' environment; HOME stays the temporary one.
    void setEnv(const Environment& env);
    QString home() const { return m_home.path(); }
    QString configDir() const; // HOME/.config/tavrel/
    void writeFile(const QString& path, const QByteArray& data);
    QByteArray readFile(const QString& path) const;

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    QByteArray m_oldConfigHome;
};
