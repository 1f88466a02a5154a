// Opening the application again on weston, which has no tray and gives a minimised window no way
// back: the first instance maps its main window anew and the second process ends.
#include "fake-desktop/FakeDesktop.h"

#include "support/SecondLaunch.h"

#include <gtest/gtest.h>

TEST(SecondLaunchTest, TheFirstInstancesWindowIsMappedAnewAndTheSecondEnds)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client")); // the requests, on stderr
    for (const QString& menu : {QStringLiteral("closeWindow"), QStringLiteral("startDuration:0,closeWindow")}) {
        SCOPED_TRACE(menu.toStdString());
        SecondLaunch launch(env);
        ASSERT_TRUE(launch.startFirst(menu, QStringLiteral("closeWindow"))) << launch.log().toStdString();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return launch.firstErr().contains(".set_minimized("); }));
        const qsizetype minimised = launch.firstErr().lastIndexOf(".set_minimized(");
        ASSERT_TRUE(launch.secondEnds(30000)) << launch.log().toStdString();
        EXPECT_EQ(launch.second().exitCode(), 0);
        EXPECT_TRUE(TestEnv::waitUntil([&] { return launch.firstErr().indexOf("get_toplevel(", minimised) > 0; }))
            << launch.log().toStdString();
        EXPECT_EQ(launch.first().state(), QProcess::Running);
    }
}
