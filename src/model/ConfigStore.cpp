#include "model/ConfigStore.h"

#include "model/ConfigFiles.h"
#include "model/DurationOption.h"
#include "model/Paths.h"
#include "model/PushTopic.h"
#include "platform/SystemLog.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// A decimal integer: an optional sign and digits, nothing else.
std::optional<int> decimal(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

template <std::size_t N> std::optional<int> oneOf(const std::optional<QString>& text, const std::array<int, N>& allowed)
{
    if (!text)
        return std::nullopt;
    const auto value = decimal(*text);
    if (!value || std::find(allowed.begin(), allowed.end(), *value) == allowed.end())
        return std::nullopt;
    return value;
}

std::optional<QString> valueOf(const ConfigStore::KeyValues& values, const char* key)
{
    const auto it = values.constFind(QLatin1String(key));
    return it == values.constEnd() ? std::nullopt : std::optional(*it);
}

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

void applyConfig(Settings& s, const ConfigStore::KeyValues& v)
{
    const auto prevent = valueOf(v, "PREVENT_DISPLAY_SLEEP");
    if (prevent == QStringLiteral("0"))
        s.preventDisplaySleep = false;
    else if (prevent == QStringLiteral("1"))
        s.preventDisplaySleep = true;
    if (const auto then = valueOf(v, "THEN_ACTION")) {
        if (const auto action = fromRawValue<ThenAction>(*then))
            s.thenAction = *action;
    }
    const auto last = valueOf(v, "LAST_CHOICE");
    if (last && !last->isEmpty()) {
        s.commandLastChoice = *last;
        if (const auto key = DurationOption::fromCommandKey(*last))
            s.lastChoice = *key;
    }
}

void applyAppConfig(Settings& s, const ConfigStore::KeyValues& v)
{
    auto is1 = [&v](const char* key) { return valueOf(v, key) == QStringLiteral("1"); };
    if (const auto close = valueOf(v, "CLOSE_ACTION"); close && fromRawValue<CloseAction>(*close))
        s.closeAction = *fromRawValue<CloseAction>(*close);
    if (const auto look = valueOf(v, "APPEARANCE"); look && fromRawValue<AppAppearance>(*look))
        s.appearance = *fromRawValue<AppAppearance>(*look);
    if (const auto duration = valueOf(v, "LAST_DURATION"); duration && DurationOption::byKey(*duration))
        s.lastChoice = *duration;
    s.historyLimit = oneOf(valueOf(v, "HISTORY_LIMIT"), Settings::historyLimits).value_or(s.historyLimit);
    s.conditions.untilIdle = is1("COND_IDLE");
    s.conditions.batteryFloor = oneOf(valueOf(v, "COND_BATTERY"), RunConditions::batteryChoices);
    s.conditions.whileOnPower = is1("COND_POWER");
    s.conditions.whileExternalDisplay = is1("COND_DISPLAY");
    s.checkUpdates = valueOf(v, "CHECK_UPDATES") != QStringLiteral("0");
    s.dimWhenIdle = is1("DIM_IDLE");
    s.dimMinutes = oneOf(valueOf(v, "DIM_MINUTES"), Settings::dimChoices).value_or(s.dimMinutes);
    s.macEvents = NotifyEventSet::parse(valueOf(v, "NOTIFY_MAC"), NotifyEventSet::macDefault());
    s.phoneEvents = NotifyEventSet::parse(valueOf(v, "NOTIFY_PHONE"), NotifyEventSet::phoneDefault());
    s.pushEnabled = is1("PUSH_ON");
    if (const auto topic = valueOf(v, "PUSH_TOPIC"); topic && PushTopic::isValidTopic(*topic))
        s.pushTopic = *topic;
    s.infoOpenSeconds = oneOf(valueOf(v, "INFO_OPEN"), Settings::infoOpenChoices).value_or(s.infoOpenSeconds);
    s.infoClosedSeconds = oneOf(valueOf(v, "INFO_CLOSED"), Settings::infoClosedChoices).value_or(s.infoClosedSeconds);
}

QString lines(std::initializer_list<std::pair<const char*, QString>> pairs)
{
    QString text;
    for (const auto& [key, value] : pairs)
        text += QLatin1String(key) + QLatin1Char('=') + value + QLatin1Char('\n');
    return text;
}

void logSaveFailure(const QString& why)
{
    SystemLog::write(QStringLiteral("Tavrel: 設定を保存できませんでした: ") + why);
}

// A settings file that loaded as absent although it is there (not UTF-8, unreadable, too large) is
// kept aside before the defaults replace it.
bool writeKeeping(const QString& path, const QString& text)
{
    if (!ConfigFiles::keepAsideUnless(path, ConfigFiles::smallLimit, ConfigFiles::isUtf8)) {
        logSaveFailure(path + QStringLiteral(": そのまま残しました"));
        return false;
    }
    if (const auto r = ConfigFiles::writeAtomically(path, text.toUtf8()); !r) {
        logSaveFailure(r.error);
        return false;
    }
    return true;
}

} // namespace

namespace ConfigStore {

KeyValues parse(const QString& text)
{
    KeyValues values;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i]))
            continue;
        const QStringView line = QStringView(text).mid(start, i - start);
        start = i + 1;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        values.insert(line.left(eq).toString(), line.mid(eq + 1).toString());
    }
    return values;
}

Settings load()
{
    Settings s;
    const auto config = ConfigFiles::readSmallUtf8(Paths::configFile());
    if (config)
        applyConfig(s, parse(*config));
    const auto appConfig = ConfigFiles::readSmallUtf8(Paths::appConfigFile());
    if (appConfig)
        applyAppConfig(s, parse(*appConfig));
    return s;
}

QString configText(const Settings& s)
{
    return lines({
        {"PREVENT_DISPLAY_SLEEP", flag(s.preventDisplaySleep)},
        {"THEN_ACTION", rawValue(s.thenAction)},
        {"LAST_CHOICE", s.commandLastChoice},
    });
}

QString appConfigText(const Settings& s)
{
    const auto& c = s.conditions;
    return lines({
        {"CLOSE_ACTION", rawValue(s.closeAction)},
        {"APPEARANCE", rawValue(s.appearance)},
        {"LAST_DURATION", s.lastChoice},
        {"HISTORY_LIMIT", QString::number(s.historyLimit)},
        {"COND_IDLE", flag(c.untilIdle)},
        {"COND_BATTERY", c.batteryFloor ? QString::number(*c.batteryFloor) : QString()},
        {"COND_POWER", flag(c.whileOnPower)},
        {"COND_DISPLAY", flag(c.whileExternalDisplay)},
        {"CHECK_UPDATES", flag(s.checkUpdates)},
        {"DIM_IDLE", flag(s.dimWhenIdle)},
        {"DIM_MINUTES", QString::number(s.dimMinutes)},
        {"NOTIFY_MAC", NotifyEventSet::serialize(s.macEvents)},
        {"NOTIFY_PHONE", NotifyEventSet::serialize(s.phoneEvents)},
        {"PUSH_ON", flag(s.pushEnabled)},
        {"PUSH_TOPIC", s.pushTopic},
        {"INFO_OPEN", QString::number(s.infoOpenSeconds)},
        {"INFO_CLOSED", QString::number(s.infoClosedSeconds)},
    });
}

void save(const Settings& settings)
{
    if (const auto dir = ConfigFiles::ensureConfigDir(); !dir) {
        logSaveFailure(dir.error);
        return;
    }
    if (writeKeeping(Paths::configFile(), configText(settings)))
        writeKeeping(Paths::appConfigFile(), appConfigText(settings));
}

} // namespace ConfigStore
