/*
 * Holds one SampleEncoding against SampleStore::encode, which builds the text from the list alone.
 * The encoder lives on between calls, so the tests change the list between them in ways that could
 * leave kept text stale: growth, a changed or removed last sample, another run's id, thinning at
 * the start. The last test sends awkward numbers through a fresh encoder. Expected texts are
 * computed in place, so no JSON is spelled out here.
 */
#include "services/SampleEncoding.h"

#include "services/SampleRecorder.h"
#include "services/SampleStore.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <iterator>
#include <limits>

namespace {

// The fields drop out at different steps: chip is absent at multiples of 3, cpu at multiples of 5.
// The step of 30.5 seconds gives odd samples a half second, so whole and fractional times both
// occur. Sample 0 has neither chip nor cpu, 90 percent and a closed lid; sample 7 has chip 41.75,
// cpu about 51.1, 83 percent and an open lid.
Sample sampleAt(int i)
{
    Sample s;
    s.t = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + qint64(i) * 30'500, Qt::UTC);
    if (i % 3 != 0)
        s.chip = 40 + 0.25 * i;
    if (i % 5 != 0)
        s.cpu = std::fmod(i * 7.3, 100);
    s.pct = 90 - i % 50;
    s.closed = i % 4 == 0;
    return s;
}

} // namespace

// Whatever happened to the list since the last save, the text is the whole list's encoding.
TEST(SampleEncoding, EveryTextEqualsTheWholeListsEncoding)
{
    SampleEncoding encoding;
    const QUuid run = QUuid::createUuid();
    QList<Sample> samples;
    // The same encoder serves every step, so each check starts from what the step before left in
    // it.
    const auto check = [&](const QUuid& id, const char* step) {
        EXPECT_EQ(encoding.encode(samples, id), SampleStore::encode(samples)) << step;
    };
    check(run, "an empty list");
    for (int i = 0; i < 3; ++i) {
        samples.append(sampleAt(i));
        check(run, "one more sample");
    }
    samples.append(sampleAt(3));
    samples.append(sampleAt(4));
    check(run, "two more samples, one save");
    check(run, "the same list again");
    samples.last().chip = 99;
    check(run, "the last sample changed");
    samples.removeLast();
    check(run, "a shorter list");
    check(QUuid::createUuid(), "another run's list");
    samples.clear();
    check(run, "an emptied list");
}

// At the cap the recorder thins the older half: the list changes at its start and is encoded whole.
TEST(SampleEncoding, ARunThroughTheCapKeepsTheTextRight)
{
    SampleEncoding encoding;
    const QUuid run = QUuid::createUuid();
    QList<Sample> samples;
    bool thinned = false;
    for (int i = 0; i < SampleRecorder::maxPoints + 40; ++i) {
        const qsizetype before = samples.size();
        SampleRecorder::append(samples, sampleAt(i));
        // An append that does not thin makes the list one longer, so a size that did not grow
        // marks a thinning.
        thinned = thinned || samples.size() <= before;
        // Comparing encodes the whole list a second time, so it is done on every 97th sample, at
        // each thinning and near the cap. The other samples are still encoded, so that the encoder
        // sees the list grow one by one.
        if (i % 97 == 0 || samples.size() <= before || i >= SampleRecorder::maxPoints - 2)
            ASSERT_EQ(encoding.encode(samples, run), SampleStore::encode(samples)) << "sample " << i;
        else
            encoding.encode(samples, run);
    }
    EXPECT_TRUE(thinned);
}

// Samples are written without the JSON classes: every kind of number must still come out as the
// JSON writer gives it, whole or not, near the integer limit, tiny, negative or not finite.
TEST(SampleEncoding, NumbersAreWrittenAsTheJsonWriterWritesThem)
{
    const double values[] = {0.0,
                             -0.0,
                             -3.0,
                             40.25,
                             1.0 / 3.0,
                             1e-7,
                             5e-324,
                             1e6,
                             1e15,
                             9007199254740992.0, // 2^53
                             -9007199254740992.0,
                             9007199254740994.0,
                             1e16,
                             3e16,
                             9.2e18,
                             1e21,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    const qint64 times[] = {0,
                            1'700'000'000'000,
                            1'700'000'000'500,
                            1'700'000'000'001,
                            -1'500,
                            253'402'300'799'999,
                            std::numeric_limits<qint64>::max(),
                            std::numeric_limits<qint64>::min()};
    const int percents[] = {0, -1, 100, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    QList<Sample> samples;
    // The shifted indexes put each value into each of the four readings: at i = 18 chip is
    // infinity, ssd minus infinity, bat 0.0 and cpu -0.0.
    for (std::size_t i = 0; i < std::size(values); ++i) {
        Sample s;
        s.t = QDateTime::fromMSecsSinceEpoch(times[i % std::size(times)], Qt::UTC);
        s.chip = values[i];
        s.ssd = values[(i + 1) % std::size(values)];
        s.bat = values[(i + 2) % std::size(values)];
        s.cpu = values[(i + 3) % std::size(values)];
        if (i % 3 != 0)
            s.pct = percents[i % std::size(percents)];
        s.closed = i % 2 == 0;
        samples.append(s);
    }
    samples.append(Sample{}); // no readings at all
    SampleEncoding encoding;
    // Texts are compared, not samples, so a NaN, which never equals itself, does no harm here.
    EXPECT_EQ(encoding.encode(samples, QUuid::createUuid()), SampleStore::encode(samples));
}
