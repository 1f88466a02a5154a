/*
 * Checks the figures behind the temperature graphs against hand-worked tables, and the pixels a
 * ColumnLayer paints. Most tests build samples at chosen seconds after one fixed instant, pass
 * them to a GraphData function and compare the whole result, so neither the current time nor a
 * recorded run plays a part. Small builders supply the times, chip readings and ranges. The tables
 * sit at the edges of each rule: the last value on one side, the first on the other, then empty,
 * reversed and huge input. The tests share no changing state and can run in any order.
 */
#include "graphs/GraphData.h"
#include "graphs/ColumnLayer.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The two kinds of reading that are present in a sample yet can't be drawn; points and domains
// must treat them as if they were absent.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

// Takes seconds since 1970, negative ones too, and converts them with GraphData's own dateAt, so
// the tests reach the extreme dates the same way as the code under test.
QDateTime utc(double seconds)
{
    return GraphData::dateAt(seconds);
}

// Samples at these seconds after a fixed instant.
QList<Sample> at(const QList<double>& seconds, double base = 1'700'000'000)
{
    QList<Sample> samples;
    for (double s : seconds) {
        Sample sample;
        sample.t = utc(base + s);
        samples << sample;
    }
    return samples;
}

// Gives start, start + every and so on: evenly(5, 60) is 0, 60, 120, 180, 240, with the last time
// one step short of count * every.
QList<double> evenly(int count, double every, double start = 0)
{
    QList<double> result;
    for (int i = 0; i < count; ++i)
        result << start + i * every;
    return result;
}

// One sample a minute, in the order of the list; a nullopt leaves that sample in place without a
// chip reading, so indices still match the list.
QList<Sample> withChips(const QList<std::optional<double>>& chips)
{
    QList<Sample> samples = at(evenly(int(chips.size()), 60));
    for (qsizetype i = 0; i < chips.size(); ++i)
        samples[i].chip = chips[i];
    return samples;
}

// Counts from the same instant as at() does by default. Nothing orders the ends: minutes(0, -30)
// is a reversed range, which the tick test uses on purpose.
GraphData::TimeRange minutes(double from, double to)
{
    return {utc(1'700'000'000 + from * 60), utc(1'700'000'000 + to * 60)};
}

} // namespace

// The limit is three times the median gap, with the median taken as at least 30 s, and only a gap
// above the limit starts a new segment.
TEST(GraphData, SegmentsBreakOnlyAfterGapsLongerThanThreeUsualSpacings)
{
    struct Case {
        const char* what;
        QList<double> times;
        QList<int> segments;
    };
    // Five samples end at 240 s, the next comes at 421. The median gap is 60, so the limit is 180
    // and 181 splits; the list below has exactly 180 and stays whole.
    QList<double> minuteGap181 = evenly(5, 60);
    minuteGap181 << 240 + 181 << 240 + 181 + 60;
    QList<double> minuteGap180 = evenly(5, 60);
    minuteGap180 << 240 + 180 << 240 + 180 + 60;
    // In the 5-s row the gaps are 5, 5, 5, 91, 5, 90. Three times the median would be 15, but the
    // floor makes it 90, so 91 splits and 90 does not. Where times go backwards, the gap of -660
    // is below any limit and splits nothing.
    const QList<Case> cases{
        {"empty", {}, {}},
        {"one sample", {0}, {0}},
        {"two samples 100 s apart", {0, 100}, {0, 0}},
        {"181 s among minutes", minuteGap181, {0, 0, 0, 0, 0, 1, 1}},
        {"exactly the limit", minuteGap180, {0, 0, 0, 0, 0, 0, 0}},
        {"every 5 s: the 30-s floor gives 90", {0, 5, 10, 15, 106, 111, 201}, {0, 0, 0, 0, 1, 1, 1}},
        // Gaps 40, 200, 40, 200: the upper middle (200) makes the limit 600, so nothing splits;
        // the lower middle would have split at every 200.
        {"upper median", {0, 40, 240, 280, 480}, {0, 0, 0, 0, 0}},
        {"several gaps", {0, 60, 120, 600, 660, 720, 1500, 1560}, {0, 0, 0, 1, 1, 1, 2, 2}},
        {"times going backwards", {0, 60, -600, -540}, {0, 0, 0, 0}},
        {"times 9e15 s apart", {-9e15, 0, 9e15}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The extreme row is counted from 1970 itself, so its dates are exactly -9e15, 0 and 9e15
        // s.
        const double base = c.times.contains(9e15) ? 0 : 1'700'000'000;
        EXPECT_EQ(GraphData::segments(at(c.times, base)), c.segments) << c.what;
    }
}

// A point's index refers to the sample list, not to the list of points, so a point can be traced
// back to its sample even after others were skipped.
TEST(GraphData, PointsKeepTheSampleIndexAndSkipAbsentAndNonFiniteValues)
{
    QList<Sample> samples = withChips({40, std::nullopt, notANumber, 42, infinity, -infinity, 44});
    // The segment changes at sample 4, which has no usable reading; the first point of segment 1
    // is therefore sample 6.
    const QList<int> segments{0, 0, 0, 0, 1, 1, 1};
    const QList<GraphPoint> points = GraphData::points(samples, segments, [](const Sample& s) { return s.chip; });
    // Must stop the test on a wrong count, since the lines after it index the list.
    ASSERT_EQ(points.size(), 3);
    EXPECT_EQ(points[0], (GraphPoint{0, samples[0].t, 40, 0}));
    EXPECT_EQ(points[1], (GraphPoint{3, samples[3].t, 42, 0}));
    EXPECT_EQ(points[2], (GraphPoint{6, samples[6].t, 44, 1}));
}

// A stretch still closed when the samples end runs to the last sample. A lone closed sample there
// would start and end at the same time, so it gives no span.
TEST(GraphData, ClosedSpansRunFromTheFirstClosedSampleToTheNextOpenOne)
{
    struct Case {
        const char* what;
        QList<bool> closed;
        QList<std::pair<int, int>> spans; // sample indices of start and end
    };
    const QList<Case> cases{
        {"none", {}, {}},
        {"closed throughout", {true, true, true, true}, {{0, 3}}},
        {"a lone closed sample at the end", {false, false, true}, {}},
        {"only one sample, closed", {true}, {}},
        {"closed, closed, open, closed, open", {true, true, false, true, false}, {{0, 2}, {3, 4}}},
        {"open, closed twice at the end", {false, true, true}, {{1, 2}}},
    };
    for (const Case& c : cases) {
        QList<Sample> samples = at(evenly(int(c.closed.size()), 60));
        for (qsizetype i = 0; i < samples.size(); ++i)
            samples[i].closed = c.closed[i];
        QList<ClosedSpan> expected;
        // The first field numbers the spans from 0 in order; the size is read before the new span
        // is appended.
        for (const auto& [start, end] : c.spans)
            expected << ClosedSpan{int(expected.size()), samples[start].t, samples[end].t};
        EXPECT_EQ(GraphData::closedSpans(samples), expected) << c.what;
    }
    // A closed stretch whose last sample has the time of its first gives no span of no width.
    QList<Sample> instant = at({0, 60, 60});
    // Samples 1 and 2 are both closed and both at 60 s, so two samples alone don't make a span.
    instant[1].closed = instant[2].closed = true;
    EXPECT_TRUE(GraphData::closedSpans(instant).isEmpty());
}

// The step is the smallest that fits at most six times into the range: 6 minutes take a step of 1,
// 6.5 already need 2. 72 hours are six steps of 720; one minute more goes to 1440, which stays the
// step however many days follow. A negative length gets the smallest step.
TEST(GraphData, TickMinutesGiveAtMostSixStepsThenOneADay)
{
    const QList<std::pair<double, int>> cases{
        {0, 1},          {6, 1},    {6.5, 2},       {12, 2},        {30, 5},
        {60, 10},        {180, 30}, {36 * 60, 360}, {72 * 60, 720}, {72 * 60 + 1, 1440},
        {80 * 60, 1440}, {-30, 1},
    };
    for (const auto& [length, step] : cases)
        EXPECT_EQ(GraphData::tickMinutes(minutes(0, length)), step) << length << " minutes";
}

TEST(GraphData, TicksFallOnWholeStepsOfTheLocalClock)
{
    auto local = [](const QTimeZone& zone, int hour, int minute, int day = 10) {
        return QDateTime(QDate(2024, 5, day), QTime(hour, minute), zone);
    };
    // Lists are compared as UTC text, so the instant decides and not the zone a date is held in,
    // and a failure prints both lists legibly.
    auto times = [](const QList<QDateTime>& list) {
        QStringList out;
        for (const QDateTime& t : list)
            out << t.toUTC().toString(Qt::ISODate);
        return out.join(QLatin1Char(' '));
    };
    struct Case {
        const char* zone;
        std::pair<int, int> from;
        std::pair<int, int> to;
        QList<std::pair<int, int>> ticks; // local hours and minutes
    };
    // The odd offsets show that steps follow the local clock: Kathmandu is 5:45 ahead, so 16:00
    // there is 10:15 UTC, and whole UTC hours would put ticks at 15:45 and 16:45. A range with
    // equal ends has a step of 1 minute and keeps its single tick; a reversed one has none.
    const QList<Case> cases{
        // 45 minutes, a step of 10.
        {"UTC", {9, 7}, {9, 52}, {{9, 10}, {9, 20}, {9, 30}, {9, 40}, {9, 50}}},
        {"Asia/Kolkata", {9, 7}, {9, 52}, {{9, 10}, {9, 20}, {9, 30}, {9, 40}, {9, 50}}},
        // Four hours, a step of 60: full local hours at a half-hour and a 45-minute offset.
        {"Asia/Kolkata", {15, 31}, {19, 31}, {{16, 0}, {17, 0}, {18, 0}, {19, 0}}},
        {"Asia/Kathmandu", {15, 31}, {19, 31}, {{16, 0}, {17, 0}, {18, 0}, {19, 0}}},
        {"Australia/Eucla", {15, 31}, {19, 31}, {{16, 0}, {17, 0}, {18, 0}, {19, 0}}},
        // Sixteen hours, a step of 180.
        {"Asia/Kathmandu", {1, 0}, {17, 0}, {{3, 0}, {6, 0}, {9, 0}, {12, 0}, {15, 0}}},
        // The upper bound counts; a range shorter than the way to the next tick has none.
        {"Asia/Kolkata", {9, 0}, {9, 5}, {{9, 0}, {9, 1}, {9, 2}, {9, 3}, {9, 4}, {9, 5}}},
        {"UTC", {9, 7}, {9, 7}, {{9, 7}}},
        {"UTC", {9, 10}, {9, 10}, {{9, 10}}},
        {"UTC", {9, 52}, {9, 7}, {}},
    };
    for (const Case& c : cases) {
        const QTimeZone zone(c.zone);
        // A zone missing from the system's time zone data would be invalid and make the comparison
        // meaningless.
        ASSERT_TRUE(zone.isValid()) << c.zone;
        QList<QDateTime> expected;
        for (const auto& [hour, minute] : c.ticks)
            expected << local(zone, hour, minute);
        const GraphData::TimeRange range{local(zone, c.from.first, c.from.second),
                                         local(zone, c.to.first, c.to.second)};
        EXPECT_EQ(times(GraphData::ticks(range, zone)), times(expected))
            << c.zone << " " << c.from.first << ":" << c.from.second;
    }
    // Runs from 9:07:10 to 9:07:50, with no whole minute between.
    const QDateTime seven(QDate(2024, 5, 10), QTime(9, 7, 10), QTimeZone::utc());
    EXPECT_TRUE(GraphData::ticks({seven, seven.addSecs(40)}, QTimeZone::utc()).isEmpty()) << "before the next minute";
    // A day step lands on local midnights.
    const QTimeZone kathmandu("Asia/Kathmandu");
    // Four days are more than 72 hours, hence the day step. From noon on the 10th the first
    // midnight is that of the 11th, and noon on the 14th leaves four in all.
    const QList<QDateTime> days =
        GraphData::ticks({local(kathmandu, 12, 0, 10), local(kathmandu, 12, 0, 14)}, kathmandu);
    EXPECT_EQ(times(days), times({local(kathmandu, 0, 0, 11), local(kathmandu, 0, 0, 12), local(kathmandu, 0, 0, 13),
                                  local(kathmandu, 0, 0, 14)}));
    // The overload without a zone takes the system's.
    const QDateTime from(QDate(2024, 5, 10), QTime(9, 7));
    EXPECT_EQ(times(GraphData::ticks({from, from.addSecs(45 * 60)})),
              times(GraphData::ticks({from, from.addSecs(45 * 60)}, QTimeZone::systemTimeZone())));
}

TEST(GraphData, TicksStayFewForAnyRangeAndDailyForRealOnes)
{
    const QTimeZone zone = QTimeZone::utc();
    // Five years of a run: one tick a day, as ever.
    const QDateTime start(QDate(2020, 1, 1), QTime(12, 0), zone);
    // Noon to noon over 1826 days crosses 1826 midnights, and the first and last of them are 1825
    // days apart.
    const QList<QDateTime> years = GraphData::ticks({start, start.addDays(1826)}, zone);
    EXPECT_EQ(years.size(), 1826);
    EXPECT_EQ(years.first().secsTo(years.last()), 1825 * 86400);
    // Dates a sample file may hold at its limits: few ticks, ascending, within the range, still at midnight.
    for (const GraphData::TimeRange& range :
         {GraphData::TimeRange{utc(-9e15), utc(9e15)}, GraphData::TimeRange{utc(0), utc(9e15)},
          GraphData::TimeRange{start, start.addYears(40)}}) {
        const QList<QDateTime> ticks = GraphData::ticks(range, zone);
        ASSERT_FALSE(ticks.isEmpty());
        // Forty years are 14,610 days, so one tick a day would break this bound; such ranges need
        // wider spacing.
        EXPECT_LE(ticks.size(), 3701);
        EXPECT_GE(ticks.first(), range.lower);
        EXPECT_LE(ticks.last(), range.upper);
        EXPECT_TRUE(std::is_sorted(ticks.cbegin(), ticks.cend()));
        // Also holds for dates before 1970, where the remainder of a negative number is 0 on a
        // midnight too.
        EXPECT_EQ(ticks.first().toSecsSinceEpoch() % 86400, 0);
    }
}

// Both ranges end on tens and stay within -300 and 120. The panel covers at least 30 to 100 and
// counts the SSD. The sparkline looks at the chip alone, and its expected tops fit the highest
// reading plus 5, rounded up to a ten and at least 70: 65 gives 70, while 65.1 gives 80. Without a
// usable reading it ends at 80.
TEST(GraphData, DomainsCoverTheirFloorsAndStayWithinTheirBounds)
{
    struct Case {
        const char* what;
        QList<std::optional<double>> chips;
        std::optional<double> other; // an SSD reading beside the first chip reading
        GraphData::ValueRange temp;
        GraphData::ValueRange spark;
    };
    const QList<Case> cases{
        {"nothing", {}, {}, {30, 100}, {30, 80}},
        {"no reading", {std::nullopt, notANumber, infinity}, {}, {30, 100}, {30, 80}},
        {"25 to 126", {25, 126}, {}, {20, 120}, {20, 120}},
        {"41 to 72.4", {41, 72.4}, {}, {30, 100}, {30, 80}},
        {"down to 24.5", {24.5, 50}, {}, {20, 100}, {20, 70}},
        {"highest 60", {45, 60}, {}, {30, 100}, {30, 70}},
        {"highest 65", {65}, {}, {30, 100}, {30, 70}},
        {"highest 65.1", {65.1}, {}, {30, 100}, {30, 80}},
        {"104", {104}, {}, {30, 110}, {30, 110}},
        {"exactly 30 and 120", {30, 120}, {}, {30, 120}, {30, 120}},
        {"a colder SSD only widens the panel", {50}, 12, {10, 100}, {30, 70}},
        {"an SSD above 120", {50}, 300, {30, 120}, {30, 70}},
        {"-1e300", {-1e300, 40}, {}, {-300, 100}, {-300, 70}},
        {"1e300", {1e300}, -1e300, {-300, 120}, {30, 120}},
        {"the largest double", {std::numeric_limits<double>::max()}, {}, {30, 120}, {30, 120}},
    };
    for (const Case& c : cases) {
        QList<Sample> samples = withChips(c.chips);
        if (c.other) {
            // An SSD reading needs a sample to sit in, even when the case lists no chip readings.
            if (samples.isEmpty())
                samples = withChips({std::nullopt});
            samples[0].ssd = c.other;
        }
        EXPECT_EQ(GraphData::tempDomain(samples), c.temp) << c.what;
        EXPECT_EQ(GraphData::sparkDomain(samples), c.spark) << c.what;
    }
}

TEST(ColumnLayer, LinesCoverTheirWidthWithSmoothEdgesAndStayInTheLayer)
{
    const QColor blue(0, 0, 255);
    auto alphaAt = [](const ColumnLayer& layer, int x, int y) { return qAlpha(layer.image().pixel(x, y)); };
    // Flat, 2 wide at y = 10: rows 9 and 10 full; at 10.5: row 10 full, rows 9 and 11 half.
    ColumnLayer flat(QRectF(0, 0, 40, 20), 1);
    flat.addLine({QPolygonF({QPointF(0, 10), QPointF(40, 10)})}, blue, 2);
    EXPECT_EQ(alphaAt(flat, 20, 9), 255);
    EXPECT_EQ(alphaAt(flat, 20, 10), 255);
    EXPECT_EQ(alphaAt(flat, 20, 8), 0);
    EXPECT_EQ(alphaAt(flat, 20, 11), 0);
    ColumnLayer half(QRectF(0, 0, 40, 20), 1);
    half.addLine({QPolygonF({QPointF(0, 10.5), QPointF(40, 10.5)})}, blue, 2);
    EXPECT_EQ(alphaAt(half, 20, 10), 255);
    // Half of 255 is 127.5; the tolerance leaves room for rounding.
    EXPECT_NEAR(alphaAt(half, 20, 9), 128, 2);
    EXPECT_NEAR(alphaAt(half, 20, 11), 128, 2);
    // Upright, 2 wide at x = 20: columns 19 and 20 full.
    ColumnLayer upright(QRectF(0, 0, 40, 20), 1);
    upright.addLine({QPolygonF({QPointF(20, 0), QPointF(20, 20)})}, blue, 2);
    EXPECT_EQ(alphaAt(upright, 19, 10), 255);
    EXPECT_EQ(alphaAt(upright, 20, 10), 255);
    EXPECT_EQ(alphaAt(upright, 18, 10), 0);
    EXPECT_EQ(alphaAt(upright, 21, 10), 0);
    // The area under a line at 18 percent, down to its base.
    ColumnLayer area(QRectF(0, 0, 40, 20), 1);
    area.addArea({QPolygonF({QPointF(0, 5), QPointF(40, 5)})}, 15, QColor(0, 0, 255, 46));
    // 46 of 255 is the 18 percent. Row 15 begins at the base and stays empty, as does row 4 above
    // the line.
    EXPECT_EQ(alphaAt(area, 20, 10), 46);
    EXPECT_EQ(alphaAt(area, 20, 15), 0);
    EXPECT_EQ(alphaAt(area, 20, 4), 0);
    // Points far outside touch only the layer's own pixels.
    ColumnLayer wild(QRectF(10, 10, 40, 20), 1);
    wild.addLine({QPolygonF({QPointF(-1e4, -1e4), QPointF(30, 20), QPointF(1e4, 1e4)})}, blue, 2);
    // Over the layer's columns, x from 10 to 50, this line runs at y from -10 to -50, above the
    // top edge, so the fill down to 30 spans the layer's full height and has to be cut at its top.
    wild.addArea({QPolygonF({QPointF(-1e4, 1e4), QPointF(1e4, -1e4)})}, 30, blue);
    EXPECT_EQ(wild.image().size(), QSize(40, 20));
}
