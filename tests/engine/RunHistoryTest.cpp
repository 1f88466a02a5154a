#include "engine/RunHistory.h"
#include "model/PresetStore.h"
#include "model/RecordJson.h"
#include "services/SampleRecorder.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QSignalSpy>

// The history on its own: a sample recorder on nothing and a limit the test sets.
class RunHistoryTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        SampleRecorder::Options options;
        options.readAll = [] { return QList<TemperatureValue>(); };
        options.power = [] { return PowerInfo(); };
        options.counters = [] { return std::optional<ActivitySampler::Counts>(); };
        options.clock = [this] { return m_time; };
        m_samples = std::make_unique<SampleRecorder>(options);
    }
    void TearDown() override
    {
        m_samples.reset();
        TempHomeTest::TearDown();
    }

    static RunSpec timer(const QString& key)
    {
        RunSpec spec;
        spec.kind = RunSpec::Kind::duration;
        spec.durationKey = key;
        return spec;
    }
    QList<HistoryEntry> stored() const
    {
        return PresetStore::load<HistoryEntry>(PresetStore::historyFile()).value_or(QList<HistoryEntry>{});
    }

    QDateTime m_time = QDateTime(QDate(2024, 5, 10), QTime(12, 0), Qt::UTC);
    std::unique_ptr<SampleRecorder> m_samples;
    int m_limit = 2;
};

TEST_F(RunHistoryTest, ARunOpensItsEntryAndItsFinishCompletesItOnce)
{
    RunHistory history(*m_samples, [this] { return m_limit; });
    QSignalSpy changed(&history, &RunHistory::changed);
    history.recordFinish(10, FinishReason::user); // nothing open
    EXPECT_TRUE(history.entries().isEmpty());

    history.recordStart(timer(QStringLiteral("1")), m_time);
    ASSERT_EQ(history.entries().size(), 1);
    EXPECT_EQ(m_samples->runID(), history.entries().constFirst().id);
    history.recordClosed({30, {}});
    history.recordClosed({15, {}});
    history.recordFinish(600, FinishReason::timeup);
    history.recordFinish(700, FinishReason::user); // already complete

    const HistoryEntry entry = history.entries().constFirst();
    EXPECT_EQ(entry.startedAt, m_time);
    EXPECT_EQ(entry.closedSeconds, std::optional<qint64>(45));
    EXPECT_EQ(entry.guardedSeconds, std::optional<qint64>(600));
    EXPECT_EQ(entry.reason, std::optional<QString>(QStringLiteral("timeup")));
    EXPECT_EQ(stored(), history.entries());
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(RunHistoryTest, TheLimitCutsNewRunsLoadingAndALoweredLimit)
{
    {
        RunHistory history(*m_samples, [this] { return m_limit; });
        for (const char* key : {"1", "2", "3"})
            history.recordStart(timer(QLatin1String(key)), m_time);
        ASSERT_EQ(history.entries().size(), 2);
        EXPECT_EQ(history.entries().constFirst().spec.durationKey, QStringLiteral("3"));
    }
    RunHistory loaded(*m_samples, [this] { return m_limit; });
    m_limit = 1;
    loaded.load();
    EXPECT_EQ(loaded.entries().size(), 1);
    EXPECT_EQ(stored().size(), 2); // the file waits for the next write

    m_limit = 0;
    loaded.trim();
    EXPECT_TRUE(loaded.entries().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
}

// A stored date that lands beyond the year 9999 in UTC, and runs started under clocks outside the
// years 1 to 9999, are written so that the next save still reads the file: nothing is set aside.
// The open run's entry, edited by hand in the file to nearly the most a 64-bit count holds, takes
// the run's closed seconds without wrapping round and still reads back.
TEST_F(RunHistoryTest, ClosedSecondsEditedByHandNearTheLargestCountStopAtIt)
{
    m_limit = 3;
    RunHistory history(*m_samples, [this] { return m_limit; });
    history.recordStart(timer(QStringLiteral("1")), m_time);
    history.recordStart(timer(QStringLiteral("2")), m_time);
    const qint64 largest = std::numeric_limits<qint64>::max();
    QByteArray text = readFile(PresetStore::historyFile());
    const QByteArray open = "\"id\": \"" + RecordJson::uuidText(history.entries().constFirst().id).toLatin1() + "\"";
    ASSERT_TRUE(text.contains(open));
    text.replace(open, "\"closedSeconds\": " + QByteArray::number(largest - 10) + ", " + open);
    writeFile(PresetStore::historyFile(), text);
    m_limit = 1;
    history.trim(); // leaves the open entry alone, so the file's version of it is taken
    ASSERT_EQ(history.entries().constFirst().closedSeconds, largest - 10);

    history.recordClosed({30, {}});
    history.recordClosed({5, {}});

    EXPECT_EQ(history.entries().constFirst().closedSeconds, largest);
    RunHistory next(*m_samples, [this] { return m_limit; });
    next.load();
    EXPECT_EQ(next.entries(), history.entries());
    EXPECT_EQ(next.entries().constFirst().closedSeconds, largest);
}

TEST_F(RunHistoryTest, DatesBeyondTheYearsOfTheFileNeverSetTheHistoryAside)
{
    m_limit = 10;
    const auto entry = [](const char* id, const char* startedAt) {
        return QByteArray(R"({"id": ")") + id + R"(", "startedAt": ")" + startedAt +
               R"(", "guardedSeconds": 60, "reason": "user", "spec": {"kind": "infinite", "lid": false, )"
               R"("preventDisplay": true, "thenAction": "none"}})";
    };
    writeFile(PresetStore::historyFile(),
              "[" + entry("3F2504E0-4F89-11D3-9A0C-0305E82C3301", "2026-03-01T08:30:00Z") + ", " +
                  entry("1B4E28BA-2FA1-11D2-883F-0016D3CCA427", "9999-12-31T22:00:00-05:00") + ", " +
                  entry("9B1DEB4D-3B7D-4BAD-9BDD-2B0D7B3DCB6D", "2025-01-01T00:00:00Z") + "]");
    const QDateTime clocks[] = {m_time, QDateTime(QDate(10035, 6, 1), QTime(12, 0), Qt::UTC),
                                QDateTime(QDate(-2, 6, 1), QTime(12, 0), Qt::UTC)};
    qsizetype runs = 3;
    for (const QDateTime& clock : clocks) {
        for (int session = 0; session < 2; ++session) {
            RunHistory history(*m_samples, [this] { return m_limit; });
            history.load();
            ASSERT_EQ(history.entries().size(), runs) << clock.toString(Qt::ISODate).toStdString();
            history.recordStart(timer(QStringLiteral("1")), clock);
            history.recordFinish(30, FinishReason::user);
            ++runs;
        }
    }
    const QList<HistoryEntry> kept = stored();
    ASSERT_EQ(kept.size(), 9);
    EXPECT_EQ(kept.at(6).id, QUuid::fromString(QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301")));
    EXPECT_EQ(kept.at(7).startedAt, QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    EXPECT_EQ(kept.at(0).guardedSeconds, std::optional<qint64>(30));
    EXPECT_EQ(kept.at(0).startedAt, QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(kept.at(2).startedAt, QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    EXPECT_TRUE(QDir(configDir()).entryList({QStringLiteral("history.json.unreadable*")}).isEmpty());
}

// Kept off the caller's thread, a change shows at once, the load that was under way then shows
// nothing older over it, and the list comes back merged with the file; the writes asked for are
// done before the history goes.
TEST_F(RunHistoryTest, InTheBackgroundAChangeShowsAtOnceAndItsWriteIsDoneBeforeTheHistoryGoes)
{
    m_limit = 5;
    QList<HistoryEntry> others;
    for (int i = 0; i < 3; ++i) {
        HistoryEntry e;
        e.startedAt = m_time.addSecs(-600 * (i + 1));
        e.guardedSeconds = 60;
        others << e;
    }
    PresetStore::save(others, PresetStore::historyFile());
    QUuid started;
    {
        RunHistory history(
            *m_samples, [this] { return m_limit; }, RunHistory::Storage::background);
        history.load();
        history.recordStart(timer(QStringLiteral("1")), m_time);
        ASSERT_FALSE(history.entries().isEmpty());
        started = history.entries().constFirst().id;
        history.recordFinish(600, FinishReason::timeup);
        EXPECT_EQ(history.entries().constFirst().guardedSeconds, std::optional<qint64>(600));
        ASSERT_TRUE(TestEnv::waitUntil([&] { return history.entries().size() == 4; }));
        EXPECT_EQ(history.entries().constFirst().id, started);
        EXPECT_EQ(history.entries().sliced(1), others);
        EXPECT_EQ(stored(), history.entries());

        // Asked for, then at once the end.
        history.clear();
    }
    EXPECT_TRUE(stored().isEmpty());
}
