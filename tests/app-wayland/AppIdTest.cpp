// The real program on a Wayland desktop names its windows with the launcher's id, by which the
// compositor finds the launcher's icon and groups the window with it.
#include "fake-desktop/FakeDesktop.h"

#include "support/AppProgram.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(AppIdTest, WindowsCarryTheLaunchersId)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    QTemporaryDir work;
    ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("config"))));
    QFile sensors(work.filePath(QStringLiteral("sensors")));
    ASSERT_TRUE(sensors.open(QIODevice::WriteOnly));
    sensors.write("POWER=ac\nBATTERY=80\nEXTERNAL=0\nLID=open\n");
    sensors.close();

    QProcessEnvironment env = AppProgram::environment(work.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client")); // the requests, on stderr
    env.insert(QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1"));
    env.insert(QStringLiteral("TAVREL_TEST_CONFIG_DIR"), work.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("TAVREL_TEST_SENSORS"), sensors.fileName());
    env.insert(QStringLiteral("TAVREL_TEST_UPDATE_URL"), QStringLiteral("http://127.0.0.1:9/version.json"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    app.start(AppProgram::path(), {});
    ASSERT_TRUE(app.waitForStarted());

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
