// The real program starting on a Wayland desktop without a tray writes no warning on stderr.
#include "fake-desktop/FakeDesktop.h"

#include "support/AppProgram.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The program's stderr carries both the request trace and the warnings, so the test separates the
// two by the form of the line.
TEST(QuietStartTest, StartingWithoutATrayWritesNothingOnStderr)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    QTemporaryDir work;
    QProcess app;
    ASSERT_TRUE(AppProgram::startOnWaylandWithRequests(app, work.path()));

    // An attach request shows that startup got as far as drawing. The wait also ends when the
    // process exits, so an early exit doesn't use up the minute.
    const QRegularExpression drawn(QStringLiteral("wl_surface@\\d+\\.attach\\("));
    QByteArray log;
    EXPECT_TRUE(TestEnv::waitUntil(
        [&] {
            log += app.readAllStandardError();
            return drawn.match(QString::fromUtf8(log)).hasMatch() || app.state() == QProcess::NotRunning;
        },
        60000));
    AppProgram::stop(app);
    // Picks up what was written between the last poll and the end of the process.
    log += app.readAllStandardError();

    // A line such as "[ 123.456] ..." is a traced request; a line without that bracketed number
    // counts as written by the program.
    const QRegularExpression request(QStringLiteral("^\\[\\s*\\d+\\.\\d+\\]"));
    QStringList written;
    for (const QString& line : QString::fromUtf8(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!request.match(line).hasMatch())
            written << line;
    }
    ASSERT_TRUE(drawn.match(QString::fromUtf8(log)).hasMatch()) << log.right(4000).toStdString();
    EXPECT_EQ(written, QStringList()) << written.join(QLatin1Char('\n')).toStdString();
}
