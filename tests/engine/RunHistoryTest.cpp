#include "engine/RunHistory.h"
#include "model/PresetStore.h"
#include "services/SampleRecorder.h"
#include "support/TestEnv.h"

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
