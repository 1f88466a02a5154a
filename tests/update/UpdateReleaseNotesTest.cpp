/*
 * Compares what UpdateReleaseNotes::parse() makes of a Markdown history with the sections expected
 * from it. A section counts when its version is above the lower bound and not above the upper one,
 * and the newest comes first. Small written-out texts cover headings, dates, items and order, and
 * the last test reads the history among the application's resources.
 */
#include "update/UpdateReleaseNotes.h"

#include "platform/AppBundle.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

struct Expected {
    const char* version;
    const char* date;
    QStringList items;
};

void expectSections(const QList<UpdateReleaseNote>& notes, const QList<Expected>& expected)
{
    // The sizes have to agree before the loop indexes both lists. A mismatch leaves this helper
    // only, and the calling test goes on.
    ASSERT_EQ(notes.size(), expected.size());
    for (qsizetype i = 0; i < notes.size(); ++i) {
        // An empty expected text also matches a null QString, so "" stands for a section without a
        // date.
        EXPECT_EQ(notes[i].version, QString::fromUtf8(expected[i].version));
        EXPECT_EQ(notes[i].date, QString::fromUtf8(expected[i].date));
        EXPECT_EQ(notes[i].items, expected[i].items);
        // The id is only required to be set, which is why Expected has no field for it.
        EXPECT_FALSE(notes[i].id.isNull());
    }
}

TEST(UpdateReleaseNotesTest, SectionsInTheRangeNewestFirst)
{
    // Items before the first version heading, commented or not, belong to no section. The ### line
    // opens none either, so the indented item after it still counts for 1.22. The v1.24 heading
    // does end 1.23, whose list must not gain the item below it.
    const QString text = QStringLiteral("# 改定履歴\n"
                                        "> 引用\n"
                                        "- 見出しの前の変更\n"
                                        "<!--\n"
                                        "- 注釈の中\n"
                                        "-->\n"
                                        "## 1.22（2025年3月）\r\n"
                                        "- **太字**と`コード`\n"
                                        "* 星印の変更\n"
                                        "ただの文\n"
                                        "### 1.99 深い見出し\n"
                                        "   \t- 字下げした変更\u3000\n"
                                        "## 1.21 (beta)\n"
                                        "- 二十一\n"
                                        "\u3000## 1.23\n"
                                        "- 二十三\n"
                                        "## v1.24\n"
                                        "- 落ちる\n"
                                        "## 1.20（日付\n"
                                        "- 範囲の外\n");
    // The lower bound 1.20 is left out and the upper bound 1.23 is kept. The text has 1.22, 1.21,
    // 1.23 in this order, so the result must have been sorted. Wide and ASCII brackets both give a
    // date, and bold and code marks vanish from the items.
    expectSections(UpdateReleaseNotes::parse(text, QStringLiteral("1.20"), QStringLiteral("1.23")),
                   {{"1.23", "", {QStringLiteral("二十三")}},
                    {"1.22",
                     "2025年3月",
                     {QStringLiteral("太字とコード"), QStringLiteral("星印の変更"), QStringLiteral("字下げした変更")}},
                    {"1.21", "beta", {QStringLiteral("二十一")}}});
    expectSections(UpdateReleaseNotes::parse(text, QStringLiteral("1.22"), QStringLiteral("1.23")),
                   {{"1.23", "", {QStringLiteral("二十三")}}});
    // Here 1.20 is the upper bound and so is included. Its heading never closes the bracket, and
    // the rest of the line is still taken as the date.
    expectSections(UpdateReleaseNotes::parse(text, QStringLiteral("1.0"), QStringLiteral("1.20")),
                   {{"1.20", "日付", {QStringLiteral("範囲の外")}}});
}

TEST(UpdateReleaseNotesTest, EmptyTextsAndTextsWithoutHeadings)
{
    EXPECT_TRUE(UpdateReleaseNotes::parse({}, QStringLiteral("0"), QStringLiteral("9")).isEmpty());
    // Neither items alone nor a heading with a single # make a section, even with bounds as wide
    // as 0 to 9.
    EXPECT_TRUE(
        UpdateReleaseNotes::parse(QStringLiteral("- a\n- b\n# t"), QStringLiteral("0"), QStringLiteral("9")).isEmpty());
}

TEST(UpdateReleaseNotesTest, EqualVersionsKeepTheirOrder)
{
    // 1.2 and 1.2.0 are equal as versions, so their order in the text decides, while each keeps
    // its own spelling. 1.3 stands last in the text and moves to the front.
    const QString text = QStringLiteral("## 1.2\n- first\n## 1.2.0 (again)\n- second\n## 1.3\n- third");
    expectSections(UpdateReleaseNotes::parse(text, QStringLiteral("1"), QStringLiteral("2")),
                   {{"1.3", "", {QStringLiteral("third")}},
                    {"1.2", "", {QStringLiteral("first")}},
                    {"1.2.0", "again", {QStringLiteral("second")}}});
}

TEST(UpdateReleaseNotesTest, TheBundledHistoryHasThisVersion)
{
    QFile file(AppBundle::resourcesPath() + QStringLiteral("/改定履歴.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // With 1.21 left out and 1.22 kept, just one section may come back. The bounds are written out
    // rather than taken from the application's version, so a later release is covered only once
    // they are changed here.
    const QList<UpdateReleaseNote> notes =
        UpdateReleaseNotes::parse(QString::fromUtf8(file.readAll()), QStringLiteral("1.21"), QStringLiteral("1.22"));
    // Has to stop the test on an empty list, because first() below needs an element.
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.first().version, QStringLiteral("1.22"));
    EXPECT_GE(notes.first().items.size(), 3);
}

} // namespace
