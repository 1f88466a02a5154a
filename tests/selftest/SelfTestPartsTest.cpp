// The self-test's switches, measurements and the way it writes values into its report.
#include "selftest/SelfTest.h"
#include "selftest/SelfTestFormat.h"
#include "selftest/SelfTestProbes.h"
#include "selftest/SelfTestSwitches.h"

#include <QAction>
#include <QMenu>

#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

namespace {

using namespace SelfTest;

// A missing or unusable text gives the default of 3, while a number that can be read is pulled
// into the range 2 to 20: "1" becomes 2 and "25" becomes 20.
TEST(SelfTestSwitches, RoundsAreClampedAndOnlyPlainIntegersCount)
{
    // The twenty-digit number overflows and so counts as unreadable: it gives 3, not the upper
    // limit of 20. A space, a line feed, a decimal point or a sign without digits also spoils the
    // whole text.
    const std::vector<std::pair<std::optional<QString>, int>> table{
        {std::nullopt, 3},          {QString(), 3},
        {QStringLiteral("1"), 2},   {QStringLiteral("25"), 20},
        {QStringLiteral("+4"), 4},  {QStringLiteral("-3"), 2},
        {QStringLiteral("abc"), 3}, {QStringLiteral(" 4"), 3},
        {QStringLiteral("4.0"), 3}, {QStringLiteral("2"), 2},
        {QStringLiteral("20"), 20}, {QStringLiteral("99999999999999999999"), 3},
        {QStringLiteral("+"), 3},   {QStringLiteral("4\n"), 3}};
    // The placeholder tells the absent row from the empty one in a failure message, since both
    // expect 3.
    for (const auto& [text, rounds] : table)
        EXPECT_EQ(roundsFrom(text), rounds) << text.value_or(QStringLiteral("<absent>")).toStdString();
}

// The text is a number of megabytes, multiplied by 1048576 to give bytes: 0.5 becomes 524288.
TEST(SelfTestSwitches, OnlyAPositiveFiniteLeakUpTo4096MegabytesHoldsBytes)
{
    EXPECT_EQ(leakBytesFrom(QStringLiteral("0.5")), 524288);
    EXPECT_EQ(leakBytesFrom(QStringLiteral("1")), 1048576);
    // The limit itself is still accepted. The product is 2 to the power of 32, so the cast is
    // needed to keep the multiplication out of 32-bit int.
    EXPECT_EQ(leakBytesFrom(QStringLiteral("4096")), qint64(4096) * 1048576);
    EXPECT_EQ(leakBytesFrom(QStringLiteral("0.0000001")), 0); // truncated towards zero
    // Values out of range turn the leak off instead of being clamped as the rounds are, so 4096.5
    // gives 0 and not 4096. NaN needs care in any range check because it compares false with
    // everything.
    for (const char* nothing : {"0", "-1", "-0.5", "4096.5", "1e10", "inf", "-inf", "nan", "abc", "", " 1"})
        EXPECT_EQ(leakBytesFrom(QString::fromLatin1(nothing)), 0) << nothing;
    EXPECT_EQ(leakBytesFrom(std::nullopt), 0);
}

// The anonymous and swap figures are added and divided by 1024: (10240 + 1024) / 1024 = 11.
// File-backed pages stay out; with RssFile the result would be over 100.
TEST(SelfTestProbes, FootprintIsAnonymousResidentPlusSwapInMegabytes)
{
    EXPECT_DOUBLE_EQ(footprintFrom("Name:\ttavrel\nRssAnon:\t   10240 kB\nRssFile:\t 99999 kB\nVmSwap:\t  1024 kB\n"),
                     11.0);
    // A missing swap line counts as zero, so 512 kB alone is half a megabyte.
    EXPECT_DOUBLE_EQ(footprintFrom("RssAnon:\t512 kB\n"), 0.5);
    // Without the anonymous figure there is no reading at all, even if swap is given. The result
    // is then -1, which cannot be mistaken for a real size.
    EXPECT_EQ(footprintFrom("VmSwap:\t1024 kB\n"), -1);
    EXPECT_EQ(footprintFrom(""), -1);
    EXPECT_GT(footprintMB(), 0); // this process
}

TEST(SelfTestProbes, HeldTypesAreThoseOfThisProcessUnderTheApplicationsName)
{
    // Only the first two rows belong to process 42 under the right name. The others differ in one
    // respect each: another name, a process number that merely begins with 42, and another
    // process. They all carry the display type, so letting any of them through would add a third
    // type to the result.
    const QString output =
        QStringLiteral("Assertion status system-wide:\nListed by owning process:\n"
                       "   pid 42(tavrel): [idle] PreventUserIdleSystemSleep named: \"Tavrel app\"\n"
                       "   pid 42(tavrel): [sleep] PreventSystemSleep named: \"Tavrel app\"\n"
                       "   pid 42(tavrel): [idle] PreventUserIdleDisplaySleep named: \"Other\"\n"
                       "   pid 420(tavrel): [idle] PreventUserIdleDisplaySleep named: \"Tavrel app\"\n"
                       "   pid 7(x): [idle] PreventUserIdleDisplaySleep named: \"Tavrel app\"\n\n");
    EXPECT_EQ(assertionTypesFrom(output, 42), systemTypes());
    EXPECT_EQ(assertionTypesFrom(output, 420), HeldTypes{QStringLiteral("PreventUserIdleDisplaySleep")});
    // Empty output and an error message both give an empty set, so a caller cannot tell a failed
    // listing from one in which nothing is held.
    EXPECT_TRUE(assertionTypesFrom(QString(), 42).empty());
    EXPECT_TRUE(assertionTypesFrom(QStringLiteral("pmset: failed"), 42).empty());
}

// In an action's text Qt reads "&&" as one literal ampersand, so the lookup has to compare the
// title after that conversion.
TEST(SelfTestProbes, MenuItemsAreFoundByTheirTitleAsMenusShowIt)
{
    QMenu menu;
    menu.addSeparator();
    QAction* first = menu.addAction(QStringLiteral("A && B"));
    // The same title again: the lookup must return the first match. Only the first action is
    // connected, so the count below also shows which of the two was run.
    menu.addAction(QStringLiteral("A && B"));
    int triggered = 0;
    QObject::connect(first, &QAction::triggered, [&] { ++triggered; });
    EXPECT_EQ(item(&menu, QStringLiteral("A & B")), first);
    // The raw text with its doubled ampersand is not a title that a menu shows, so it finds
    // nothing. A null menu is accepted and likewise gives null.
    EXPECT_EQ(item(&menu, QStringLiteral("A && B")), nullptr);
    EXPECT_EQ(item(nullptr, QStringLiteral("A & B")), nullptr);
    // The result tells whether an item was found and triggered; an unknown title returns false and
    // triggers nothing.
    EXPECT_TRUE(perform(&menu, QStringLiteral("A & B")));
    EXPECT_FALSE(perform(&menu, QStringLiteral("C")));
    EXPECT_EQ(triggered, 1);
}

TEST(SelfTestFormat, ValuesAreWrittenAsTheReportShowsThem)
{
    EXPECT_EQ(heldText({}), QStringLiteral("[]"));
    // The types are written in alphabetical order, each in quotes.
    EXPECT_EQ(heldText(allTypes()), QStringLiteral("[\"PreventSystemSleep\", \"PreventUserIdleDisplaySleep\", "
                                                   "\"PreventUserIdleSystemSleep\"]"));
    EXPECT_EQ(statusText({true, QStringLiteral("coffee"), QStringLiteral(" 0:30")}),
              QStringLiteral("(shown: true, icon: \"coffee\", title: \" 0:30\")"));
    EXPECT_EQ(statusText({}), QStringLiteral("(shown: false, icon: \"\", title: \"\")"));
    HistoryEntry entry;
    // An empty history and a newest entry without a reason read the same, "nil"; a reason that is
    // present is wrapped in Optional.
    EXPECT_EQ(newestReasonText({}), QStringLiteral("nil"));
    EXPECT_EQ(newestReasonText({entry}), QStringLiteral("nil"));
    entry.reason = QStringLiteral("user");
    EXPECT_EQ(newestReasonText({entry}), QStringLiteral("Optional(\"user\")"));
    // Nothing to join gives no value, not an empty text. The separator is the full-width slash.
    EXPECT_EQ(joined({}), std::nullopt);
    EXPECT_EQ(joined({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a／b"));
    EXPECT_EQ(phaseName(Phase::finished), QStringLiteral("finished"));
    EXPECT_EQ(modeName(GuardMode::infinite), QStringLiteral("infinite"));
    EXPECT_EQ(reasonName(FinishReason::battery), QStringLiteral("battery"));
}

// No value means the change passed; otherwise the result is the sentence for the report, with the
// measured change first and the expected one second. The difference counts in both directions, and
// for negative changes too.
TEST(SelfTestRunner, AChangeOffByOneSecondPassesAndByTwoFails)
{
    EXPECT_EQ(changeFinding(1800, 1800), std::nullopt);
    EXPECT_EQ(changeFinding(1799, 1800), std::nullopt);
    EXPECT_EQ(changeFinding(-1801, -1800), std::nullopt);
    EXPECT_EQ(changeFinding(1798, 1800), QStringLiteral("残りの変化 1798 秒（期待 1800）"));
    EXPECT_EQ(changeFinding(1800, 1798), QStringLiteral("残りの変化 1800 秒（期待 1798）"));
}

// The clock moves on between the two readings (an extension refreshes it): the change is what the
// item did to the end, so a wrong expectation of 1798 fails however the clock stood.
TEST(SelfTestRunner, TheChangeIsHowFarTheEndMoved)
{
    const QDateTime end(QDate(2024, 5, 10), QTime(12, 30), QTimeZone::utc());
    EXPECT_EQ(endChange(end, end.addSecs(1800)), 1800);
    EXPECT_EQ(endChange(end, end.addSecs(3600)), 3600);
    EXPECT_EQ(endChange(end, end.addSecs(-1800)), -1800);
    // 1799.6 seconds are rounded to the nearest second; cutting off the fraction would give 1799.
    EXPECT_EQ(endChange(end, end.addMSecs(1799600)), 1800);
    EXPECT_EQ(changeFinding(endChange(end, end.addSecs(1800)), 1798),
              QStringLiteral("残りの変化 1800 秒（期待 1798）"));
}

// The two totals are passed in, not counted from the lines, so the caller must keep them in step.
// An entry may itself span several lines.
TEST(SelfTestRunner, TheReportEndsWithTheTotalAndNoLineFeed)
{
    EXPECT_EQ(reportText({QStringLiteral("OK a"), QStringLiteral("NG b\n    why")}, 1, 1),
              QStringLiteral("OK a\nNG b\n    why\n合計: OK 1 / NG 1"));
    EXPECT_EQ(reportText({}, 0, 0), QStringLiteral("合計: OK 0 / NG 0"));
    // The footprint's -1 for "no reading" is written like any other figure.
    EXPECT_EQ(megabytes(-1), QStringLiteral("-1.0 MB"));
    EXPECT_EQ(megabytes(12.345), QStringLiteral("12.3 MB"));
}

// Ties go where printf takes them (to the nearest binary value), never simply up.
TEST(SelfTestRunner, FiguresAreFormattedAsPrintfFormatsThem)
{
    // 41.25, 0.25 and 0.125 are exact in binary, so they are true ties and go to the even digit:
    // 41.2, 0.2, 0.12. 0.35 is stored slightly below its decimal value and gives 0.3, whereas
    // 41.35 is stored slightly above and gives 41.4.
    const QList<std::tuple<double, int, QString>> cases{{41.25, 1, "41.2"}, {0.25, 1, "0.2"},   {0.35, 1, "0.3"},
                                                        {41.35, 1, "41.4"}, {0.125, 2, "0.12"}, {0.3, 2, "0.30"},
                                                        {-0.05, 1, "-0.1"}, {60, 1, "60.0"}};
    for (const auto& [value, places, text] : cases)
        EXPECT_EQ(decimals(value, places), text) << value;
    EXPECT_EQ(megabytes(41.25), QStringLiteral("41.2 MB"));
    EXPECT_EQ(megabytes(0.25), QStringLiteral("0.2 MB"));
}

} // namespace
