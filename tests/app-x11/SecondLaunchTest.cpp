// Opening the application again on openbox without a panel or tray: the main window the first
// instance closed to the menu bar comes back and the second process ends; during a run with that
// window on screen, the second goes on to ask whether to stop the first.
#include "fake-desktop/FakeDesktop.h"

#include "support/SecondLaunch.h"

#include <gtest/gtest.h>

namespace {

// Whether a window of the process is mapped and viewable.
bool hasViewableWindow(qint64 pid)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                  QString::number(pid), QStringLiteral("--name"), QStringLiteral(".")});
    return search.waitForFinished() && search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
}

QProcessEnvironment desktop()
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

} // namespace

TEST(SecondLaunchTest, TheFirstInstancesWindowComesBackAndTheSecondEnds)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    const struct {
        const char* name;
        QString menu;
        QString last;
    } cases[] = {
        {"stopped", QStringLiteral("closeWindow"), QStringLiteral("closeWindow")},
        {"during a run", QStringLiteral("startDuration:0,closeWindow"), QStringLiteral("closeWindow")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SecondLaunch launch(desktop());
        ASSERT_TRUE(launch.startFirst(c.menu, c.last)) << launch.log().toStdString();
        const qint64 first = launch.first().processId();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return !hasViewableWindow(first); })) << "the window stays on screen";
        ASSERT_TRUE(launch.secondEnds(30000)) << launch.log().toStdString();
        EXPECT_EQ(launch.second().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(launch.second().exitCode(), 0);
        EXPECT_TRUE(TestEnv::waitUntil([&] { return hasViewableWindow(first); })) << launch.log().toStdString();
        EXPECT_EQ(launch.first().state(), QProcess::Running);
    }
}

TEST(SecondLaunchTest, DuringARunOnScreenTheSecondAsks)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    SecondLaunch launch(desktop());
    ASSERT_TRUE(launch.startFirst(QStringLiteral("startDuration:0"), QStringLiteral("startDuration")));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return hasViewableWindow(launch.first().processId()); }));
    EXPECT_FALSE(launch.secondEnds(4000)) << "the second did not stay to ask: " << launch.log().toStdString();
    EXPECT_TRUE(TestEnv::waitUntil([&] { return hasViewableWindow(launch.second().processId()); }));
    EXPECT_EQ(launch.first().state(), QProcess::Running);
}
