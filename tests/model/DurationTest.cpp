/*
 * Checks how typed durations become seconds, how seconds become display text, and how a clock time
 * becomes the next date on which it occurs. The parser and formatter tests run tables of inputs
 * with expected results, and one feeds the formatter's text back into the parser to hold the two
 * together. The date tests share a fixture that switches the process time zone and puts it back
 * afterwards, so a test calls useZone before it builds local times.
 */
#include "model/DurationParser.h"
#include "model/Fmt.h"
#include "model/UntilTime.h"

#include <QHash>
#include <QTimeZone>

#include <limits>
#include <tuple>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

TEST(DurationParser, ReadsTypedDurations)
{
    struct Case {
        const char* typed;
        std::optional<qint64> seconds;
    };
    // A number without a unit counts as minutes, so "90" gives 5400. Blank text and the words for
    // no limit give 0, while an empty optional means the text is refused, as for "0h". The largest
    // accepted minute count is 153722867280912930, which is 9223372036854775800 seconds; one
    // minute more no longer fits in qint64.
    const Case cases[] = {
        {"90", 5400},
        {"2h", 7200},
        {"1h30m", 5400},
        {"1H 30M", 5400},
        {"45s", 45},
        {"1時間30分", 5400},
        {"2時", 7200},
        {"30秒", 30},
        {"1h1h", 7200},
        {"90m15s", 5415},
        {"1h30", {}},
        {"0h", {}},
        {"-5", {}},
        {"1.5h", {}},
        {"無制限", 0},
        {"", 0},
        {"   ", 0},
        {"\u3000", 0},
        {"00", 0},
        {"inf", 0},
        {"FOREVER", 0},
        {"5", 300},
        {"\uFF15", {}},
        {"h", {}},
        {"5x", {}},
        {"+5", {}},
        {"1d", {}},
        {"9223372036854775807", {}},
        {"153722867280912931", {}},
        {"9223372036854775807s", 9223372036854775807LL},
        {"9223372036854775807s1s", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DurationParser::parse(QString::fromUtf8(c.typed)), c.seconds) << c.typed;
}

TEST(Fmt, Durations)
{
    EXPECT_EQ(Fmt::hms(90000), QStringLiteral("25:00:00"));
    EXPECT_EQ(Fmt::hms(3725), QStringLiteral("01:02:05"));
    EXPECT_EQ(Fmt::hms(-1), QStringLiteral("00:00:00"));
    EXPECT_EQ(Fmt::hms(9), QStringLiteral("00:00:09"));
    EXPECT_EQ(Fmt::hms(360000), QStringLiteral("100:00:00"));
    // 2562047788015215 hours leave 1807 seconds, which is 30 minutes and 7 seconds.
    EXPECT_EQ(Fmt::hms(std::numeric_limits<qint64>::max()), QStringLiteral("2562047788015215:30:07"));
    EXPECT_EQ(Fmt::barElapsed(5400), QStringLiteral("1:30"));
    EXPECT_EQ(Fmt::barElapsed(-10), QStringLiteral("0:00"));
    // Remaining time rounds up to whole minutes, so 61 seconds already reads 0:02; below one
    // minute it is given in seconds.
    EXPECT_EQ(Fmt::barRemaining(60), QStringLiteral("0:01"));
    EXPECT_EQ(Fmt::barRemaining(61), QStringLiteral("0:02"));
    EXPECT_EQ(Fmt::barRemaining(3600), QStringLiteral("1:00"));
    EXPECT_EQ(Fmt::barRemaining(59), QStringLiteral("59秒"));
    EXPECT_EQ(Fmt::barRemaining(-5), QStringLiteral("0秒"));
    // the parser gives such values ("153722867280912930" minutes)
    EXPECT_EQ(Fmt::barRemaining(std::numeric_limits<qint64>::max()), QStringLiteral("2562047788015215:31"));
    // This value leaves exactly 1800 seconds after the hours, so nothing is rounded up; the
    // maximum above leaves 1807 and moves on to minute 31.
    EXPECT_EQ(Fmt::barRemaining(9223372036854775800), QStringLiteral("2562047788015215:30"));
    const std::pair<qint64, const char*> compact[] = {{5400, "1h30m"}, {90, "1m30s"}, {3661, "1h1m"}, {45, "45s"},
                                                      {0, "0"},        {-3, "0"},     {7200, "2h"}};
    for (const auto& [n, text] : compact) {
        EXPECT_EQ(Fmt::compact(n), QString::fromLatin1(text)) << n;
        // A negative value is written as "0", which cannot give the value back, so only positive
        // ones make the round trip. 3661 becomes "1h1m" and returns as 3660.
        if (n > 0) {
            // what compact writes, the parser reads (seconds are dropped once there are hours)
            EXPECT_EQ(DurationParser::parse(Fmt::compact(n)), n >= 3600 ? n - n % 60 : n);
        }
    }
    const std::pair<qint64, const char*> jp[] = {{59, "59秒"}, {60, "1分"},         {3600, "1時間"},
                                                 {0, "0秒"},   {5400, "1時間30分"}, {3661, "1時間1分"}};
    for (const auto& [n, text] : jp)
        EXPECT_EQ(Fmt::jp(n), QString::fromUtf8(text)) << n;
}

// The status item makes its text only when the step moves: a step must stand for exactly one text.
TEST(Fmt, BarStepsMoveExactlyWithTheirTexts)
{
    using Format = QString (*)(qint64);
    using Step = qint64 (*)(qint64);
    const std::tuple<const char*, Format, Step> formats[] = {
        {"remaining", Fmt::barRemaining, Fmt::barRemainingStep},
        {"elapsed", Fmt::barElapsed, Fmt::barElapsedStep},
    };
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    for (const auto& [name, format, step] : formats) {
        SCOPED_TRACE(name);
        QHash<qint64, QString> textOf;
        QHash<QString, qint64> stepOf;
        // Each lookup falls back to the value just computed, so a step or text seen for the first
        // time passes and a repeated one must match its earlier partner. 59 reads "59秒" and 60
        // reads "0:01", so their steps must differ.
        auto check = [&](qint64 s) {
            const QString text = format(s);
            const qint64 n = step(s);
            EXPECT_EQ(textOf.value(n, text), text) << s;
            EXPECT_EQ(stepOf.value(text, n), n) << s;
            textOf.insert(n, text);
            stepOf.insert(text, n);
        };
        for (qint64 s = -70; s <= 7300; ++s)
            check(s);
        // The loop ends before the maximum because incrementing past it would overflow; the
        // maximum gets its own call below.
        for (qint64 s = top - 200; s != top; ++s)
            check(s);
        check(top);
    }
}

// Runs a block with the process time zone switched, as the local-time functions read it.
class TimeZoneTest : public ::testing::Test {
protected:
    void useZone(const char* zone)
    {
        // Setting the variable is not enough: tzset makes the C library read it again.
        qputenv("TZ", zone);
        tzset();
    }
    void TearDown() override
    {
        // qgetenv gives an empty array for an unset variable, so empty is restored by unsetting
        // TZ.
        if (m_old.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_old);
        tzset();
    }

private:
    // Read when the fixture is constructed, before a test body can call useZone.
    QByteArray m_old = qgetenv("TZ");
};

TEST_F(TimeZoneTest, ClockIsTwentyFourHourWithoutLeadingZero)
{
    useZone("UTC");
    // Zone and time are both UTC, so the expected text holds whether or not clock converts to
    // local time.
    EXPECT_EQ(Fmt::clock(QDateTime(QDate(2026, 3, 1), QTime(7, 5), Qt::UTC)), QStringLiteral("7:05"));
    EXPECT_EQ(Fmt::clock(QDateTime(QDate(2026, 3, 1), QTime(23, 59), Qt::UTC)), QStringLiteral("23:59"));
}

TEST_F(TimeZoneTest, NextDateIsStrictlyAfter)
{
    useZone("Asia/Tokyo");
    // Exactly 7:05:00, so asking for 7:05 must give the next day, while 7:06 is still to come on
    // the same one.
    const QDateTime at(QDate(2026, 5, 10), QTime(7, 5, 0));
    EXPECT_EQ(UntilTime::nextDate(7, 5, at), QDateTime(QDate(2026, 5, 11), QTime(7, 5, 0)));
    EXPECT_EQ(UntilTime::nextDate(7, 6, at), QDateTime(QDate(2026, 5, 10), QTime(7, 6, 0)));
    EXPECT_EQ(UntilTime::nextDate(0, 0, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 30))),
              QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0)));
}

TEST_F(TimeZoneTest, NextDateAcrossDaylightSaving)
{
    useZone("Europe/Berlin");
    // 2026-03-29: 02:00 jumps to 03:00, so 02:30 does not exist that day.
    const QDateTime beforeGap(QDate(2026, 3, 29), QTime(1, 0));
    const auto gap = UntilTime::nextDate(2, 30, beforeGap);
    // The optional is dereferenced next, so an empty one has to end the test here.
    ASSERT_TRUE(gap);
    EXPECT_EQ(gap->toUTC(), QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC)); // 03:00 CEST
    // 2026-10-25: 03:00 falls back to 02:00, so 02:30 happens twice; the first is 00:30 UTC.
    const QDateTime beforeOverlap(QDate(2026, 10, 25), QTime(1, 0));
    const auto twice = UntilTime::nextDate(2, 30, beforeOverlap);
    ASSERT_TRUE(twice);
    // 00:30 UTC is 02:30 in summer time; the second 02:30 would be 01:30 UTC. Comparing in UTC
    // tells the two apart.
    EXPECT_EQ(twice->toUTC(), QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC));
    // A run of 1 h across the gap: 01:30 + until 03:30 lasts one hour of real time.
    const auto afterGap = UntilTime::nextDate(3, 30, QDateTime(QDate(2026, 3, 29), QTime(1, 30)));
    ASSERT_TRUE(afterGap);
    // 01:30 is 00:30 UTC and 03:30 is 01:30 UTC, although the clock faces lie two hours apart.
    EXPECT_EQ(QDateTime(QDate(2026, 3, 29), QTime(1, 30)).secsTo(*afterGap), 3600);
}

TEST(UntilTime, InvalidHourGivesNothing)
{
    // Hour 24 is refused, not taken as midnight of the following day.
    EXPECT_FALSE(UntilTime::nextDate(24, 0, QDateTime::currentDateTime()));
}
