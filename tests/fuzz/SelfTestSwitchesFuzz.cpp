// The self-test's environment switches. The input is an environment: "NAME=VALUE" texts separated
// by NUL bytes, as the kernel hands them over. The rounds are an optional sign and decimal digits,
// nothing else, clamped to 2 ... 20, else 3; a leak never holds more than its largest value.
#include "FuzzSupport.h"

#include "model/TestHooks.h"
#include "selftest/SelfTestSwitches.h"

#include <QDir>

#include <algorithm>

namespace {

std::optional<QString> valueOf(const Environment& env, const char* name)
{
    const auto it = env.constFind(QString::fromLatin1(name));
    return it == env.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

// The rounds as the switch is described, worked out apart from the code under test.
int expectedRounds(const std::optional<QString>& text)
{
    if (!text)
        return SelfTest::defaultRounds;
    const qsizetype digits = text->startsWith(QLatin1Char('+')) || text->startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text->size() == digits)
        return SelfTest::defaultRounds;
    for (qsizetype i = digits; i < text->size(); ++i) {
        if (text->at(i) < QLatin1Char('0') || text->at(i) > QLatin1Char('9'))
            return SelfTest::defaultRounds;
    }
    bool ok = false;
    const qlonglong value = text->toLongLong(&ok);
    return ok ? static_cast<int>(std::clamp<qlonglong>(value, SelfTest::minRounds, SelfTest::maxRounds))
              : SelfTest::defaultRounds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::prepare();
    const Environment env = FuzzSupport::environmentOf(FuzzSupport::bytes(data, size));
    TestHooks::setEnvForTesting(env);

    const std::optional<QString> rounds = valueOf(env, "TAVREL_SELFTEST_ROUNDS");
    FuzzSupport::require(SelfTest::roundsFrom(rounds) == expectedRounds(rounds),
                         "the rounds are a sign and digits, clamped");
    const std::optional<QString> leak = valueOf(env, "TAVREL_SELFTEST_LEAK");
    const qint64 bytes = SelfTest::leakBytes();
    FuzzSupport::require(bytes == SelfTest::leakBytesFrom(leak), "the leak is read from its switch");
    FuzzSupport::require(bytes >= 0 && bytes <= qint64(SelfTest::maxLeakMB * 1048576.0), "a leak has a cap");
    FuzzSupport::require(bytes == 0 || (leak && !leak->isEmpty()), "no leak without a value");
    FuzzSupport::require(SelfTest::traceOn() == (valueOf(env, "TAVREL_SELFTEST_TRACE") == QStringLiteral("1")),
                         "the trace is on for exactly 1");
    FuzzSupport::require(SelfTest::wrongOn() == (valueOf(env, "TAVREL_SELFTEST_WRONG") == QStringLiteral("1")),
                         "the wrong expectation is on for exactly 1");

    const std::optional<QString> report = valueOf(env, "TAVREL_SELFTEST");
    FuzzSupport::require(SelfTest::isRequested() == (report && !report->isEmpty()), "on with a report path");
    if (SelfTest::isRequested())
        FuzzSupport::require(SelfTest::reportPath() == report, "the report goes where the switch says");
    const QString config = SelfTest::configDir();
    FuzzSupport::require(QDir::isAbsolutePath(config) && config.endsWith(QStringLiteral("/tavrel-selftest-config/")),
                         "the throw-away folder lies beside the report");
    FuzzSupport::require(SelfTest::sensorsFile() == config + QStringLiteral("sensors"), "the sensors file is in it");
    return 0;
}
