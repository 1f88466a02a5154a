// The real program with a large history (tens of megabytes, under the size limit): a termination
// signal at any moment of the start-up, of the history's load and of a run's start ends it cleanly,
// and the history stays whole.
#include "fake-desktop/FakeDesktop.h"

#include "model/HistoryEntry.h"
#include "model/PresetStore.h"
#include "support/AppProgram.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int generousMs = 60000;
constexpr int entryCount = 200'000;

// Finished runs, one to a line, newest first.
QByteArray historyText(QList<QByteArray>& ids)
{
    QByteArray text = "[\n";
    text.reserve(qsizetype(entryCount) * 240);
    for (int i = 0; i < entryCount; ++i) {
        ids << QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
        text += i == 0 ? "  " : ",\n  ";
        text += "{\"guardedSeconds\": " + QByteArray::number(60 + i) + ", \"id\": \"" + ids.last() +
                "\", \"reason\": \"user\", \"spec\": {\"kind\": \"infinite\", \"lid\": false, \"preventDisplay\": "
                "true, \"thenAction\": \"none\"}, \"startedAt\": \"2026-03-01T08:30:00Z\"}";
    }
    return text + "\n]\n";
}

// Whether the process has its handler for SIGTERM in place, as the kernel shows it.
bool catchesTerm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

struct Moment {
    const char* name;
    const char* menu;    // the status menu's script
    const char* waitFor; // a line of the script to wait for; none: the process's start
    int afterMs;         // then this long; 0 after the start: until its handler is in place
};

void PrintTo(const Moment& moment, std::ostream* out)
{
    *out << moment.name;
}

class AppLargeHistoryTest : public ::testing::TestWithParam<Moment> {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        ASSERT_TRUE(m_work.isValid());
        ASSERT_TRUE(QDir().mkpath(path("config")));
        m_text = historyText(m_ids);
        QFile file(path("config/history.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(m_text), m_text.size());
    }
    void TearDown() override { AppProgram::stop(m_app); }

    QString path(const char* name) const { return m_work.filePath(QLatin1String(name)); }

    void start(const char* menu)
    {
        QProcessEnvironment env = AppProgram::environment(path("home"));
        env.insert(QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1"));
        env.insert(QStringLiteral("TAVREL_TEST_CONFIG_DIR"), path("config"));
        env.insert(QStringLiteral("TAVREL_TEST_UPDATE_URL"), QStringLiteral("http://127.0.0.1:9/version.json"));
        env.insert(QStringLiteral("TAVREL_TEST_MENU"), QLatin1String(menu));
        m_app.setProcessEnvironment(env);
        m_app.start(AppProgram::path(), {QStringLiteral("--hidden")});
        ASSERT_TRUE(m_app.waitForStarted());
    }

    QTemporaryDir m_work;
    QProcess m_app;
    QByteArray m_text;
    QList<QByteArray> m_ids;
};

TEST_P(AppLargeHistoryTest, ASignalEndsItCleanlyAndTheHistoryStaysWhole)
{
    const Moment moment = GetParam();
    start(moment.menu);
    const qint64 pid = m_app.processId();
    QByteArray out;
    if (moment.waitFor) {
        ASSERT_TRUE(TestEnv::waitUntil([&] { return (out += m_app.readAllStandardOutput()).contains(moment.waitFor); },
                                       generousMs))
            << out.constData();
    } else if (moment.afterMs == 0) {
        ASSERT_TRUE(TestEnv::waitUntil([&] { return catchesTerm(pid); }, generousMs));
    }
    QThread::msleep(moment.afterMs);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_app.state() == QProcess::NotRunning; }, generousMs));
    const QByteArray log = m_app.readAllStandardError();
    EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit) << log.constData();
    EXPECT_EQ(m_app.exitCode(), 0) << log.constData();

    EXPECT_EQ(QDir(path("config")).entryList({QStringLiteral("*.unreadable*")}, QDir::Files), QStringList());
    const auto stored = PresetStore::load<HistoryEntry>(path("config") + QStringLiteral("/history.json"));
    ASSERT_TRUE(stored) << log.constData();
    if (stored->size() == entryCount) {
        QFile file(path("config/history.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), m_text);
        return;
    }
    // Written: the run that started first, then the newest entries up to the limit, in their order.
    ASSERT_EQ(stored->size(), 30);
    EXPECT_EQ(stored->first().reason, std::optional<QString>(QStringLiteral("user")));
    for (qsizetype i = 1; i < stored->size(); ++i)
        EXPECT_EQ(stored->at(i).id.toByteArray(QUuid::WithoutBraces).toUpper(), m_ids.at(i - 1)) << i;
}

INSTANTIATE_TEST_SUITE_P(Moments, AppLargeHistoryTest,
                         ::testing::Values(Moment{"AsTheHandlerIsInPlace", "togglePause", nullptr, 0},
                                           Moment{"BeforeTheWindow", "togglePause", nullptr, 400},
                                           Moment{"DuringTheLoad", "togglePause", nullptr, 1200},
                                           Moment{"AsARunStarts", "startDuration:0", "test menu: startDuration", 0},
                                           Moment{"JustAfterARunStarted", "startDuration:0", "test menu: startDuration",
                                                  300}),
                         [](const ::testing::TestParamInfo<Moment>& param) { return std::string(param.param.name); });

} // namespace
