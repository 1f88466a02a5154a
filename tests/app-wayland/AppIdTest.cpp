// The real program on a Wayland desktop names its windows with the launcher's id, by which the
// compositor finds the launcher's icon and groups the window with it.
#include "fake-desktop/FakeDesktop.h"

#include "support/AppProgram.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(AppIdTest, WindowsCarryTheLaunchersId)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    QTemporaryDir work;
    QProcess app;
    ASSERT_TRUE(AppProgram::startOnWaylandWithRequests(app, work.path()));

    const QRegularExpression setAppId(QStringLiteral("xdg_toplevel@\\d+\\.set_app_id\\(\"([^\"]*)\"\\)"));
    QByteArray log;
    QStringList ids;
    EXPECT_TRUE(TestEnv::waitUntil(
        [&] {
            log += app.readAllStandardError();
            ids.clear();
            for (const QRegularExpressionMatch& match : setAppId.globalMatch(QString::fromUtf8(log)))
                ids << match.captured(1);
            return !ids.isEmpty() || app.state() == QProcess::NotRunning;
        },
        60000));
    AppProgram::stop(app);
    ASSERT_FALSE(ids.isEmpty()) << log.right(4000).toStdString();
    for (const QString& id : ids)
        EXPECT_EQ(id, QStringLiteral("jp.hedmarsk.tavrel"));
}
