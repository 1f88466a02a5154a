/*
 * Turns the self-test's environment variables into a round count, a leak size and two on/off
 * flags, with a fallback for input that is missing or refused.
 */
#include "selftest/SelfTestSwitches.h"

#include "model/TestHooks.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

std::optional<QString> variable(const char* name)
{
    const Environment& env = SelfTest::env();
    const QString key = QString::fromLatin1(name);
    // A variable set to an empty text stays distinct from one that is unset.
    if (!env.contains(key))
        return std::nullopt;
    return env.value(key);
}

} // namespace

namespace SelfTest {

int roundsFrom(const std::optional<QString>& text)
{
    // Anchored at the very end: "$" alone would also match before a final line feed.
    static const QRegularExpression integer(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    if (!text || !integer.match(*text).hasMatch())
        return defaultRounds;
    bool ok = false;
    const qlonglong value = text->toLongLong(&ok);
    if (!ok)
        return defaultRounds; // too large to be read as an integer
    // "1" and "-5" become 2, "50" becomes 20 and "+7" stays 7.
    return static_cast<int>(std::clamp<qlonglong>(value, minRounds, maxRounds));
}

qint64 leakBytesFrom(const std::optional<QString>& text)
{
    if (!text || text->isEmpty() || *text != text->trimmed())
        return 0;
    bool ok = false;
    const double megabytes = text->toDouble(&ok);
    if (!ok || !std::isfinite(megabytes) || megabytes <= 0 || megabytes > maxLeakMB)
        return 0;
    // "1.5" gives 1572864 bytes.
    return static_cast<qint64>(megabytes * 1048576.0);
}

int rounds()
{
    static const int value = roundsFrom(variable("TAVREL_SELFTEST_ROUNDS"));
    return value;
}

qint64 leakBytes()
{
    return leakBytesFrom(variable("TAVREL_SELFTEST_LEAK"));
}

bool traceOn()
{
    // An unset variable compares unequal to the text, so the trace stays off.
    return variable("TAVREL_SELFTEST_TRACE") == QStringLiteral("1");
}

bool wrongOn()
{
    return variable("TAVREL_SELFTEST_WRONG") == QStringLiteral("1");
}

} // namespace SelfTest
