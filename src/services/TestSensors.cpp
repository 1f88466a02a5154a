#include "services/TestSensors.h"

#include "model/ConfigFiles.h"
#include "model/TestHooks.h"

namespace {

bool isDecimal(const QString& text)
{
    const qsizetype start = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() <= start)
        return false;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

namespace TestSensors {

std::optional<QString> file()
{
    // The answer follows the environment copy alone, and the run loop asks every few seconds: it is
    // kept for as long as the copy is the same one (a test may put another in place), per thread.
    struct Known {
        Environment env;
        std::optional<QString> path;
        bool set = false;
    };
    thread_local Known known;
    const Environment& env = TestHooks::env();
    if (known.set && env.isSharedWith(known.env))
        return known.path;
    known.path = SelfTest::isRequested() ? std::optional(SelfTest::sensorsFile())
                                         : TestHooks::gated(QStringLiteral("TAVREL_TEST_SENSORS"));
    known.env = env;
    known.set = true;
    return known.path;
}

std::optional<ConfigStore::KeyValues> values()
{
    const auto path = file();
    if (!path)
        return std::nullopt;
    const auto text = ConfigFiles::readUtf8(*path);
    if (!text)
        return std::nullopt;
    return ConfigStore::parse(*text);
}

std::optional<qint64> integer(const ConfigStore::KeyValues& values, const QString& key)
{
    const auto it = values.constFind(key);
    if (it == values.constEnd() || !isDecimal(*it))
        return std::nullopt;
    bool ok = false;
    const qint64 value = it->toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<double> number(const ConfigStore::KeyValues& values, const QString& key)
{
    const auto it = values.constFind(key);
    if (it == values.constEnd() || it->trimmed() != *it)
        return std::nullopt;
    bool ok = false;
    const double value = it->toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace TestSensors
