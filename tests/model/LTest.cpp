/*
 * Checks text lookup and the filling of placeholders. A key with no entry comes back unchanged,
 * and a lookup without arguments leaves placeholders as they are. With arguments, the text found
 * in the table is filled, not the key.
 */
#include "model/L.h"
#include "model/StringTable.h"

#include <gtest/gtest.h>

TEST(L, KeyWithoutEntryComesBackAndBareTextKeepsPlaceholders)
{
    EXPECT_EQ(L(QStringLiteral("終了の5分前")), QStringLiteral("終了の5分前"));
    EXPECT_EQ(L(QStringLiteral("%@秒")), QStringLiteral("%@秒"));
    EXPECT_EQ(L(QStringLiteral("%d:%02d まで")), QStringLiteral("%d:%02d まで"));
}

TEST(L, ShippedTableGivesTheHourUnit)
{
    EXPECT_EQ(L(QStringLiteral("時間（単位）")), QStringLiteral("時間"));
}

TEST(L, PlaceholderRules)
{
    struct Case {
        const char* text;
        QStringList args;
        const char* expected;
    };
    // Arguments left over are dropped, and a placeholder with no argument stays as text: %3$@
    // survives when two are given.
    const Case cases[] = {
        {"%@ と %@", {QStringLiteral("a")}, "a と %@"},
        {"%@ と %@", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, "a と b"},
        {"%2$@ の %1$@", {QStringLiteral("a"), QStringLiteral("b")}, "b の a"},
        {"%1$@ %1$@ %3$@", {QStringLiteral("x"), QStringLiteral("y")}, "x x %3$@"},
        // an argument holding a placeholder is searched again by the next step
        {"%@ / %@", {QStringLiteral("<%@>"), QStringLiteral("b")}, "<b> / %@"},
        {"100%% %d", {QStringLiteral("a")}, "100%% %d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fillPlaceholders(QString::fromUtf8(c.text), c.args), QString::fromUtf8(c.expected)) << c.text;
}

TEST(L, LooksUpBeforeFilling)
{
    StringTable::setForTesting(QHash<QString, QString>{{QStringLiteral("%@分"), QStringLiteral("%@ min")}});
    // The key "%@分" is looked up with its placeholder still in it, giving "%@ min", and then 5
    // goes in.
    EXPECT_EQ(L(QStringLiteral("%@分"), QStringLiteral("5")), QStringLiteral("5 min"));
    StringTable::setForTesting(std::nullopt);
}
