/*
 * Checks that a byte-wise checker accepts exactly one complete JSON text and nothing cut, damaged
 * or followed by more. The table of texts runs both in one call and one byte at a time, so the
 * verdict cannot depend on where the input is split. Further tests cover the nesting limit and an
 * encoded history, which must count as whole in full but not when cut short.
 */
#include "model/JsonTextCheck.h"
#include "model/PresetStore.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Fed in pieces of `piece` bytes.
bool wholeInPieces(const QByteArray& text, qsizetype piece)
{
    // One object carries its state across the pieces. Empty text feeds nothing, so whole() must be
    // false on a fresh checker.
    JsonTextCheck check;
    for (qsizetype at = 0; at < text.size(); at += piece)
        check.feed(text.mid(at, piece));
    return check.whole();
}

QByteArray history()
{
    QList<HistoryEntry> entries;
    for (int i = 0; i < 3; ++i) {
        HistoryEntry e;
        e.startedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + i * 600, Qt::UTC);
        // Multi-byte characters, quotes, a line break and a backslash make the encoder write text
        // that is harder to cut and check.
        e.spec.appName = QStringLiteral("計算機 \"α\"\n\\");
        e.spec.conditions = RunConditions();
        e.spec.conditions->batteryFloor = 20;
        e.guardedSeconds = 60;
        e.closedMaxChip = -71.25e-3;
        entries << e;
    }
    return PresetStore::encode(entries);
}

} // namespace

TEST(JsonTextCheckTest, OnlyOneCompleteTextIsWhole)
{
    const struct {
        QByteArray text;
        bool whole;
    } cases[] = {
        {"[]", true},
        {" \t\r\n[ ]\n", true},
        {"{}", true},
        {R"({"a": [1, -0, 0.5, 2e10, -3.25E-7, 4e+2, true, false, null, "\u00e9\"\\\/\b\f\n\r\t"], "b": {}})", true},
        {"0", true},
        {"\"x\"", true},
        {"\"\xe6\x99\x82\xf0\x9f\x98\x80\"", true}, // three and four bytes
        {"", false},
        {" \n", false},
        {QByteArray(4096, '\0'), false},
        {"[", false},
        {"[1,]", false},
        {"[1 2]", false},
        {"{\"a\"}", false},
        {"{\"a\": 1,}", false},
        {"{1: 2}", false},
        {"[}", false},
        {"{]", false},
        {"[]]", false},
        {"[] []", false},
        {QByteArray("[]\0", 3), false},
        {"01", false},
        {"-", false},
        {"1.", false},
        {"1e", false},
        {".5", false},
        {"+1", false},
        {"tru", false},
        {"nul", false},
        {"True", false},
        {"\"a", false},
        {"\"\\x\"", false},
        {"\"\\u12g4\"", false},
        {"\"\x01\"", false},
        {"\"\xff\"", false},             // no UTF-8
        {"\"\xc3\"", false},             // cut inside a character
        {"\"\xc0\x80\"", false},         // overlong
        {"\"\xe0\x80\x80\"", false},     // overlong
        {"\"\xed\xa0\x80\"", false},     // a surrogate
        {"\"\xf4\x90\x80\x80\"", false}, // past U+10FFFF
        {"\xef\xbb\xbf[]", false},       // a byte order mark is no JSON
        {"[\"caf\xe9\"]", false},        // Latin-1
    };
    for (const auto& c : cases) {
        // Percent encoding keeps zero bytes and broken UTF-8 readable in the failure message.
        EXPECT_EQ(JsonTextCheck::isWhole(c.text), c.whole) << c.text.toPercentEncoding().constData();
        // Single bytes split escapes, literals and multi-byte characters between calls.
        EXPECT_EQ(wholeInPieces(c.text, 1), c.whole) << c.text.toPercentEncoding().constData();
    }
}

TEST(JsonTextCheckTest, NestingEndsAtTheReadersDepth)
{
    // Depth 2 gives "[[]]".
    const auto nested = [](qsizetype depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    EXPECT_TRUE(JsonTextCheck::isWhole(nested(JsonTextCheck::depthLimit)));
    EXPECT_FALSE(JsonTextCheck::isWhole(nested(JsonTextCheck::depthLimit + 1)));
    JsonTextCheck deep;
    deep.feed(QByteArray(200'000, '['));
    // Unclosed brackets are not whole at any depth, so failed() is what shows that the limit was
    // reached.
    EXPECT_TRUE(deep.failed()) << "it stops at the limit, keeping no more";
    EXPECT_FALSE(deep.whole());
}

TEST(JsonTextCheckTest, AHistoryIsWholeOnlyUpToItsLastByte)
{
    const QByteArray text = history();
    // Qt's own parser must accept the sample first, or the expectations below would rest on bad
    // input.
    ASSERT_FALSE(QJsonDocument::fromJson(text).isNull());
    EXPECT_TRUE(JsonTextCheck::isWhole(text));
    for (const qsizetype piece : {1, 7, 4096})
        EXPECT_TRUE(wholeInPieces(text, piece)) << piece;
    // Losing only trailing white space would leave a complete text, so the cuts stop before the
    // last byte that counts.
    const qsizetype end = text.trimmed().size();
    for (qsizetype cut = 0; cut < end; ++cut)
        ASSERT_FALSE(JsonTextCheck::isWhole(text.first(cut))) << "cut to " << cut << " bytes";
}
