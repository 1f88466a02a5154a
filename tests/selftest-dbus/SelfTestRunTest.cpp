// The real program in self-test mode on the fake desktop: it runs its rounds, writes its report,
// holds nothing afterwards and ends by itself.
#include "SelfTestReport.h"

#include "fake-desktop/FakeDesktop.h"
#include "support/AppProgram.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace FakeDesktop;

namespace {

// A run of three rounds takes under a minute here; a loaded machine or a sanitizer build, longer.
constexpr int runLimitMs = 600000;

#ifdef TAVREL_SANITIZED
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

const QString casePrefix = QStringLiteral("OK ");

class SelfTestRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        ASSERT_TRUE(m_work.isValid());
    }

    void TearDown() override { AppProgram::stop(m_app); }

    QString path(const char* name) const { return m_work.filePath(QLatin1String(name)); }
    // The report lies in a folder that does not exist yet: the self-test makes it.
    QString reportPath() const { return path("reports/report.txt"); }

    // Runs the self-test to its end with the given switches.
    void runSelfTest(const QStringList& switches = {})
    {
        QProcessEnvironment env = AppProgram::environment(path("home"));
        env.insert(QStringLiteral("TAVREL_SELFTEST"), reportPath());
        for (const char* name : {"TAVREL_SELFTEST_ROUNDS", "TAVREL_SELFTEST_LEAK", "TAVREL_SELFTEST_TRACE",
                                 "TAVREL_SELFTEST_WRONG", "TAVREL_TEST_NO_ADMIN", "TAVREL_TEST_CONFIG_DIR"})
            env.remove(QString::fromLatin1(name));
        for (const QString& pair : switches)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_app.start(AppProgram::path(), {});
        ASSERT_TRUE(m_app.waitForStarted());
        m_pid = m_app.processId();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return m_app.state() == QProcess::NotRunning; }, runLimitMs));
        EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit);
    }

    SelfTestReport report() const
    {
        const std::optional<SelfTestReport> read = SelfTestReport::read(reportPath());
        if (!read) {
            ADD_FAILURE() << "no report with a total line at " << reportPath().toStdString();
            return {};
        }
        return *read;
    }

    // Nothing of this process is left in logind, and the lock file is gone.
    void expectNothingLeft()
    {
        EXPECT_TRUE(TestEnv::waitUntil(
            [&] {
                for (const Inhibitor& inhibitor : logindInhibitors()) {
                    if (inhibitor.pid == static_cast<uint>(m_pid))
                        return false;
                }
                return true;
            },
            60000));
        EXPECT_FALSE(QFile::exists(path("reports/tavrel-selftest-config/current")));
    }

    static void expectAllCasesPassed(const SelfTestReport& report, int exceptions = 0)
    {
        const QStringList cases = report.caseLines();
        EXPECT_EQ(cases.size(), 24) << report.text.toStdString();
        int failed = 0;
        for (const QString& line : cases)
            failed += line.startsWith(casePrefix) ? 0 : 1;
        EXPECT_EQ(failed, exceptions) << report.text.toStdString();
    }

    QTemporaryDir m_work;
    QProcess m_app;
    qint64 m_pid = 0;
};

TEST_F(SelfTestRunTest, ACleanRunPassesEveryCaseAndEndsByItself)
{
    runSelfTest();
    const SelfTestReport result = report();
    expectAllCasesPassed(result);
    EXPECT_FALSE(result.text.endsWith(QLatin1Char('\n')));
    EXPECT_TRUE(result.lineStarting(QStringLiteral("OK くり返し: "))
                    .startsWith(QStringLiteral("OK くり返し: 2周ぶんの動作 NG 0件")));
    for (int round = 1; round <= 3; ++round)
        EXPECT_FALSE(
            result.lineStarting(QStringLiteral("メモリ ") + QString::number(round) + QStringLiteral("周目の終わり: "))
                .isEmpty());
    if (!sanitized) {
        EXPECT_EQ(result.total(), QStringLiteral("合計: OK 27 / NG 0")) << result.text.toStdString();
    }
    expectNothingLeft();
}

TEST_F(SelfTestRunTest, AWrongExpectationFailsInEveryRoundAndIsCountedOnce)
{
    runSelfTest({QStringLiteral("TAVREL_SELFTEST_WRONG=1"), QStringLiteral("TAVREL_SELFTEST_ROUNDS=3")});
    const SelfTestReport result = report();
    const QString title = QStringLiteral("＋30分: 残りが 1800 秒延びる");
    const QString detail = QStringLiteral("    残りの変化 1800 秒（期待 1798）");
    EXPECT_TRUE(result.text.contains(QStringLiteral("NG ") + title + QLatin1Char('\n') + detail))
        << result.text.toStdString();
    for (const char* round : {"2", "3"}) {
        EXPECT_EQ(result.text.count(QStringLiteral("NG ") + QString::fromLatin1(round) + QStringLiteral("周目 ") +
                                    title + QLatin1Char('\n') + detail),
                  1)
            << result.text.toStdString();
    }
    // The two failure lines and the three figures of the growth line: nothing else of later rounds.
    EXPECT_EQ(result.text.count(QStringLiteral("周目 ")), 2 + 3);
    EXPECT_TRUE(result.lines.contains(QStringLiteral("NG くり返し: 2周ぶんの動作 NG 2件")));
    expectAllCasesPassed(result, 1);
    if (!sanitized) {
        EXPECT_EQ(result.total(), QStringLiteral("合計: OK 25 / NG 4")) << result.text.toStdString();
    }
    expectNothingLeft();
}

TEST_F(SelfTestRunTest, AHeldLeakInTheLastRoundIsSeenAsGrowth)
{
    // Under the sanitizers the footprint moves by a few megabytes from round to round by itself.
    const QString leak = QStringLiteral("TAVREL_SELFTEST_LEAK=") + QLatin1String(sanitized ? "16" : "0.5");
    runSelfTest({leak, QStringLiteral("TAVREL_SELFTEST_TRACE=1")});
    const SelfTestReport result = report();
    EXPECT_TRUE(result.lineStarting(QStringLiteral("NG メモリ: 1周目 ")).contains(QStringLiteral(" → 3周目 ")))
        << result.text.toStdString();
    // One trace line per case and round.
    EXPECT_EQ(result.text.count(QStringLiteral("\n  メモリ ")), 3 * 24);
    expectAllCasesPassed(result);
    expectNothingLeft();
}

} // namespace

TEST(SelfTestReportTest, AMissingReportOrOneWithoutItsTotalIsNoReport)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.txt"));
    EXPECT_FALSE(SelfTestReport::read(file));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("OK メモリ: 起動直後 8.0 MB（上限 60.0 MB）\nOK a");
    out.close();
    EXPECT_FALSE(SelfTestReport::read(file));
    ASSERT_TRUE(out.open(QIODevice::Append));
    out.write("\n合計: OK 2 / NG 0\n"); // a line feed after the total leaves an empty last line
    out.close();
    EXPECT_FALSE(SelfTestReport::read(file));
}
