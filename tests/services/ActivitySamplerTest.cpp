/*
 * Feeds ActivitySampler scripted counter readings at made-up times and checks the CPU percentage
 * and the byte rate that come out. A ScriptedSampler call queues one reading and takes one sample,
 * so a result depends on the readings kept from earlier calls in the same test. The later tests
 * replace the script with a sensors file, with fixture folders for the counters, and at the end
 * with the counters and clock of the running machine.
 */
#include "services/ActivitySampler.h"

#include "support/TestEnv.h"

#include <QTemporaryDir>
#include <QTest>

#include <deque>

namespace {

// On the elapsed clock.
constexpr qint64 t0 = 1'700'000'000'000;

qint64 at(double seconds)
{
    // The cast drops any fraction of a millisecond.
    return t0 + qint64(seconds * 1000);
}

// A sampler fed counters from a script, one entry per reading.
class ScriptedSampler {
public:
    // The reader holds `this`, so the object must stay where it was built; a moved one would still
    // read the old script. An empty script plays the part of a failed reading.
    ScriptedSampler()
        : m_sampler([this]() -> std::optional<ActivitySampler::Counts> {
              if (m_script.empty())
                  return std::nullopt;
              const auto next = m_script.front();
              m_script.pop_front();
              return next;
          })
    {
    }
    std::optional<ActivitySampler::Result> sample(double seconds, quint64 busy, quint64 total, quint64 bytes)
    {
        // One entry goes in for the one reading a sample takes, so the script is empty again
        // afterwards. The failing-reader check below depends on that.
        m_script.push_back(ActivitySampler::Counts{busy, total, bytes});
        return m_sampler.sample(at(seconds));
    }
    ActivitySampler& sampler() { return m_sampler; }

private:
    // Declared before the sampler, so the script exists before its reader can be called and is
    // destroyed after it.
    std::deque<ActivitySampler::Counts> m_script;
    ActivitySampler m_sampler;
};

class ActivitySamplerTest : public TempHomeTest {};

} // namespace

TEST_F(ActivitySamplerTest, FirstSampleOfAWindowGivesNothing)
{
    ScriptedSampler s;
    EXPECT_FALSE(s.sample(0, 100, 1000, 5000));
    const auto r = s.sample(2, 150, 1200, 7000);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->cpu, 25.0);   // 50 busy of 200 ticks
    EXPECT_DOUBLE_EQ(r->net, 1000.0); // 2000 bytes in 2 seconds

    // The reset drops the kept readings: the sample at 4 s has nothing to be compared with,
    // although its counters have grown.
    s.sampler().reset();
    EXPECT_FALSE(s.sample(4, 200, 1400, 9000));
}

TEST_F(ActivitySamplerTest, WindowSlidesAfterThirtySeconds)
{
    ScriptedSampler s;
    s.sample(0, 0, 100, 0);
    s.sample(10, 100, 200, 1000);
    s.sample(20, 100, 300, 1000);
    // At 40 s the reading of 10 s is 30 s old, so the one of 0 s goes.
    auto r = s.sample(40, 100, 500, 4000);
    ASSERT_TRUE(r);
    // Both checks are needed to pin the base reading. From 0 s the CPU would be 100 of 400 ticks,
    // 25 %, with the same byte rate of 100; from 20 s the CPU would also be 0, but the rate 150.
    EXPECT_DOUBLE_EQ(r->cpu, 0.0);           // from 10 s: no busy ticks since
    EXPECT_DOUBLE_EQ(r->net, 3000.0 / 30.0); // 3000 bytes in 30 s
    // Two readings stay however old they are.
    r = s.sample(500, 300, 700, 4000);
    ASSERT_TRUE(r);
    // Compared with the reading of 40 s: 200 busy of 200 ticks. Measured from 10 s it would be 200
    // of 500, or 40 %.
    EXPECT_DOUBLE_EQ(r->cpu, 100.0);
}

TEST_F(ActivitySamplerTest, CountersGoingBackwardsGiveNoReadingAndStartAnew)
{
    struct Case {
        const char* name;
        quint64 busy, total, bytes;
    };
    // Against the first reading (100, 1000, 5000) each row lowers one counter and raises the other
    // two, so a check missing for one counter shows up in its own row.
    const Case cases[] = {
        {"bytes shrink (an interface went away)", 200, 2000, 10},
        {"busy ticks shrink", 50, 2000, 9000},
        {"total ticks shrink", 200, 900, 9000},
    };
    for (const Case& c : cases) {
        ScriptedSampler s;
        s.sample(0, 100, 1000, 5000);
        EXPECT_FALSE(s.sample(5, c.busy, c.total, c.bytes)) << c.name;
        // The window starts again from that reading.
        const auto r = s.sample(10, c.busy + 10, c.total + 100, c.bytes + 500);
        ASSERT_TRUE(r) << c.name;
        // 10 busy of 100 ticks, and below 500 bytes over the 5 s since the reading that went
        // backwards.
        EXPECT_DOUBLE_EQ(r->cpu, 10.0) << c.name;
        EXPECT_DOUBLE_EQ(r->net, 100.0) << c.name;
    }
}

TEST_F(ActivitySamplerTest, NoTimeOrNoTicksBetweenReadingsGivesNothing)
{
    ScriptedSampler same;
    same.sample(0, 100, 1000, 0);
    // Time has passed, but with no new ticks the CPU share would be a division by zero.
    EXPECT_FALSE(same.sample(5, 100, 1000, 0)); // equal totals

    ScriptedSampler instant;
    instant.sample(3, 100, 1000, 0);
    // Here the ticks grow and the time does not, so the byte rate has no duration to divide by.
    EXPECT_FALSE(instant.sample(3, 150, 1100, 0));

    ScriptedSampler failing;
    failing.sample(0, 1, 2, 3);
    EXPECT_FALSE(failing.sampler().sample(at(5))); // the reader failed: nothing is added
    // The failed read left the reading of 0 s in the window. Had it cleared the window, this
    // sample would be a first one and give nothing.
    EXPECT_TRUE(failing.sample(6, 2, 4, 3));
}

TEST_F(ActivitySamplerTest, SensorsFileGivesItsValuesEvenFirst)
{
    const QString path = home() + QStringLiteral("/sensors");
    writeFile(path, "CPU=12.5\nMEMORY=1\n");
    setEnv(
        {{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")}, {QStringLiteral("TAVREL_TEST_SENSORS"), path}});
    int reads = 0;
    ActivitySampler sampler([&reads]() -> std::optional<ActivitySampler::Counts> {
        ++reads;
        return ActivitySampler::Counts{};
    });
    for (int i = 0; i < 3; ++i) {
        const auto r = sampler.sample(at(i));
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->cpu, 12.5);
        EXPECT_DOUBLE_EQ(r->net, 0.0);
    }
    // The file's value replaces the counters altogether: the reader is not called even once, and
    // no second sample is needed.
    EXPECT_EQ(reads, 0);
}

TEST_F(ActivitySamplerTest, FixtureCountersAndTheirFailures)
{
    const auto counts = ActivitySampler::readCounts(QStringLiteral(TAVREL_TEST_DATA "/readings/laptop/proc"));
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->busy, 6055u);
    EXPECT_EQ(counts->bytes, 162594611u);
    EXPECT_TRUE(TestEnv::logLines().isEmpty());

    QTemporaryDir empty;
    // Both counter files are missing here, yet one line is logged: the read ends at its first
    // failure.
    EXPECT_FALSE(ActivitySampler::readCounts(empty.path()));
    EXPECT_EQ(TestEnv::logLines(), QStringList{QStringLiteral("Tavrel: CPU の使用率を読めませんでした（2）")});

    // The log gathers lines across calls, so it is emptied to compare the next failure alone.
    TestEnv::logLines().clear();
    QFile stat(empty.path() + QStringLiteral("/stat"));
    ASSERT_TRUE(stat.open(QIODevice::WriteOnly));
    stat.write("cpu  1 2 3 4\n");
    // Closing writes the buffered line out, so the read below finds it.
    stat.close();
    // The CPU line can be read now, but without the network counters there is still no result;
    // half a reading is not given out.
    EXPECT_FALSE(ActivitySampler::readCounts(empty.path()));
    EXPECT_EQ(TestEnv::logLines(), QStringList{QStringLiteral("Tavrel: 通信量を読めませんでした（/proc/net/dev）")});
}

TEST_F(ActivitySamplerTest, ThisMachineGivesPlausibleValues)
{
    ActivitySampler sampler;
    EXPECT_FALSE(sampler.sample());
    // The kernel counts ticks every few milliseconds; wait until some have passed.
    std::optional<ActivitySampler::Result> r;
    // The assignment inside the condition keeps the sample that ended the wait, so the checks
    // below look at that one and take no new sample.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return (r = sampler.sample()).has_value(); }, 10000));
    EXPECT_GE(r->cpu, 0.0);
    EXPECT_LE(r->cpu, 100.0);
    EXPECT_GE(r->net, 0.0);
}
