// The real program starting on a Wayland desktop without a tray writes no warning on stderr.
#include "fake-desktop/FakeDesktop.h"

#include "support/AppProgram.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(QuietStartTest, StartingWithoutATrayWritesNothingOnStderr)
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
    // The requests on stderr tell when the window has drawn, after every step of the start.
    env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    env.insert(QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1"));
    env.insert(QStringLiteral("TAVREL_TEST_CONFIG_DIR"), work.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("TAVREL_TEST_SENSORS"), sensors.fileName());
    env.insert(QStringLiteral("TAVREL_TEST_UPDATE_URL"), QStringLiteral("http://127.0.0.1:9/version.json"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    app.start(AppProgram::path(), {});
    ASSERT_TRUE(app.waitForStarted());

    const QRegularExpression drawn(QStringLiteral("wl_surface@\\d+\\.attach\\("));
    QByteArray log;
    EXPECT_TRUE(TestEnv::waitUntil(
        [&] {
            log += app.readAllStandardError();
            return drawn.match(QString::fromUtf8(log)).hasMatch() || app.state() == QProcess::NotRunning;
        },
        60000));
    AppProgram::stop(app);
    log += app.readAllStandardError();

    const QRegularExpression request(QStringLiteral("^\\[\\s*\\d+\\.\\d+\\]"));
    QStringList written;
    for (const QString& line : QString::fromUtf8(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!request.match(line).hasMatch())
            written << line;
    }
    ASSERT_TRUE(drawn.match(QString::fromUtf8(log)).hasMatch()) << log.right(4000).toStdString();
    EXPECT_EQ(written, QStringList()) << written.join(QLatin1Char('\n')).toStdString();
}
