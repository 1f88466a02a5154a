#include "model/ConfigStore.h"

#include "model/ConfigFiles.h"
#include "model/DurationOption.h"
#include "model/Paths.h"
#include "model/PushTopic.h"
#include "platform/SystemLog.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <functional>
#include <type_traits>
#include <vector>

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
std::optional<qint64> decimal(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

template <std::size_t N> std::optional<qint64> oneOf(const QString& text, const std::array<qint64, N>& allowed)
{
    const auto value = decimal(text);
    if (!value || std::find(allowed.begin(), allowed.end(), *value) == allowed.end())
        return std::nullopt;
    return value;
}

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// The two settings files: "config" is shared with the command-line tool, "app-config" is ours.
enum class File { config, appConfig };

// One setting as stored: its file, its key, how a stored value is read into the settings (only
// when the key is there; a value it cannot use leaves the default) and how it is written.
struct Key {
    File file;
    const char* name;
    std::function<void(Settings&, const QString&)> read;
    std::function<QString(const Settings&)> write;
};

// The field that `field` (a member pointer or an accessor) names, const when `s` is.
template <typename Field, typename S> decltype(auto) at(const Field& field, S& s)
{
    return std::invoke(field, s);
}

// "1" is on, "0" off; anything else leaves the default.
template <typename Field> Key flagKey(File file, const char* name, Field field)
{
    return {file, name,
            [field](Settings& s, const QString& v) {
                if (v == QStringLiteral("1"))
                    at(field, s) = true;
                else if (v == QStringLiteral("0"))
                    at(field, s) = false;
            },
            [field](const Settings& s) { return flag(at(field, s)); }};
}

// A word of an enumeration (Choices).
template <typename Field> Key wordKey(File file, const char* name, Field field)
{
    using Value = std::remove_cvref_t<decltype(at(field, std::declval<Settings&>()))>;
    return {file, name,
            [field](Settings& s, const QString& v) {
                if (const auto value = fromRawValue<Value>(v))
                    at(field, s) = *value;
            },
            [field](const Settings& s) { return rawValue(at(field, s)); }};
}

// A number that must be one of `allowed`.
template <typename Field, std::size_t N>
Key choiceKey(File file, const char* name, Field field, const std::array<qint64, N>& allowed)
{
    return {file, name,
            [field, allowed](Settings& s, const QString& v) {
                if (const auto value = oneOf(v, allowed))
                    at(field, s) = *value;
            },
            [field](const Settings& s) { return QString::number(at(field, s)); }};
}

// A number that must be one of `allowed`, or none (an empty value).
template <typename Field, std::size_t N>
Key optionalChoiceKey(File file, const char* name, Field field, const std::array<qint64, N>& allowed)
{
    return {file, name, [field, allowed](Settings& s, const QString& v) { at(field, s) = oneOf(v, allowed); },
            [field](const Settings& s) {
                const std::optional<qint64>& value = at(field, s);
                return value ? QString::number(*value) : QString();
            }};
}

// A text that `valid` accepts.
template <typename Field> Key textKey(File file, const char* name, Field field, bool (*valid)(const QString&))
{
    return {file, name,
            [field, valid](Settings& s, const QString& v) {
                if (valid(v))
                    at(field, s) = v;
            },
            [field](const Settings& s) { return at(field, s); }};
}

// A set of notification events; a value it cannot read gives `fallback`.
template <typename Field> Key eventsKey(File file, const char* name, Field field, const NotifyEvents& (*fallback)())
{
    return {file, name,
            [field, fallback](Settings& s, const QString& v) { at(field, s) = NotifyEventSet::parse(v, fallback()); },
            [field](const Settings& s) { return NotifyEventSet::serialize(at(field, s)); }};
}

// The other two lines of "config" take fewer bytes than this.
constexpr qint64 otherConfigLines = 64;

// The command-line tool's last choice, in its own words; the window's choice follows it when
// the tool's choice is one of ours. A value that would leave the file too large to be read again,
// once saved beside the other lines, is none of the tool's choices.
Key lastChoiceKey()
{
    return {File::config, "LAST_CHOICE",
            [](Settings& s, const QString& v) {
                if (v.isEmpty() || v.toUtf8().size() > ConfigFiles::smallLimit - otherConfigLines)
                    return;
                s.commandLastChoice = v;
                if (const auto key = DurationOption::fromCommandKey(v))
                    s.lastChoice = *key;
            },
            [](const Settings& s) { return s.commandLastChoice; }};
}

bool isDurationKey(const QString& key)
{
    return DurationOption::byKey(key) != nullptr;
}

// Every setting, in the order of the files: a new setting is one line here.
const std::vector<Key>& keys()
{
    using F = File;
    static const std::vector<Key> table{
        flagKey(F::config, "PREVENT_DISPLAY_SLEEP", &Settings::preventDisplaySleep),
        wordKey(F::config, "THEN_ACTION", &Settings::thenAction),
        lastChoiceKey(),
        wordKey(F::appConfig, "CLOSE_ACTION", &Settings::closeAction),
        wordKey(F::appConfig, "APPEARANCE", &Settings::appearance),
        textKey(F::appConfig, "LAST_DURATION", &Settings::lastChoice, isDurationKey),
        choiceKey(F::appConfig, "HISTORY_LIMIT", &Settings::historyLimit, Settings::historyLimits),
        flagKey(
            F::appConfig, "COND_IDLE", [](auto& s) -> auto& { return s.conditions.untilIdle; }),
        optionalChoiceKey(
            F::appConfig, "COND_BATTERY", [](auto& s) -> auto& { return s.conditions.batteryFloor; },
            RunConditions::batteryChoices),
        flagKey(
            F::appConfig, "COND_POWER", [](auto& s) -> auto& { return s.conditions.whileOnPower; }),
        flagKey(
            F::appConfig, "COND_DISPLAY", [](auto& s) -> auto& { return s.conditions.whileExternalDisplay; }),
        flagKey(F::appConfig, "CHECK_UPDATES", &Settings::checkUpdates),
        flagKey(F::appConfig, "DIM_IDLE", &Settings::dimWhenIdle),
        choiceKey(F::appConfig, "DIM_MINUTES", &Settings::dimMinutes, Settings::dimChoices),
        eventsKey(F::appConfig, "NOTIFY_MAC", &Settings::macEvents, NotifyEventSet::macDefault),
        eventsKey(F::appConfig, "NOTIFY_PHONE", &Settings::phoneEvents, NotifyEventSet::phoneDefault),
        flagKey(F::appConfig, "PUSH_ON", &Settings::pushEnabled),
        textKey(F::appConfig, "PUSH_TOPIC", &Settings::pushTopic, PushTopic::isValidTopic),
        choiceKey(F::appConfig, "INFO_OPEN", &Settings::infoOpenSeconds, Settings::infoOpenChoices),
        choiceKey(F::appConfig, "INFO_CLOSED", &Settings::infoClosedSeconds, Settings::infoClosedChoices),
    };
    return table;
}

void apply(Settings& s, File file, const ConfigStore::KeyValues& values)
{
    for (const Key& key : keys()) {
        if (key.file != file)
            continue;
        const auto it = values.constFind(QLatin1String(key.name));
        if (it != values.constEnd())
            key.read(s, *it);
    }
}

QString text(const Settings& s, File file)
{
    QString text;
    for (const Key& key : keys()) {
        if (key.file == file)
            text += QLatin1String(key.name) + QLatin1Char('=') + key.write(s) + QLatin1Char('\n');
    }
    return text;
}

// The length of the line break at `i` of UTF-8 bytes, 0 when there is none: the bytes of the
// characters that end a line, so lines are found even where the bytes around are not UTF-8.
qsizetype lineBreakAt(const QByteArray& bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0u; };
    switch (at(i)) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
        return 1;
    case 0xC2: // U+0085
        return at(i + 1) == 0x85 ? 2 : 0;
    case 0xE2: // U+2028, U+2029
        return at(i + 1) == 0x80 && (at(i + 2) == 0xA8 || at(i + 2) == 0xA9) ? 3 : 0;
    default:
        return 0;
    }
}

struct FileText {
    QString text;
    bool whole = true;
};

// The lines of the bytes that are UTF-8, each line decoded on its own, joined by line feeds.
FileText utf8Lines(const QByteArray& bytes)
{
    if (ConfigFiles::isUtf8(bytes))
        return {QString::fromUtf8(bytes), true};
    FileText result;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= bytes.size();) {
        const qsizetype breakLength = i < bytes.size() ? lineBreakAt(bytes, i) : 1;
        if (breakLength == 0) {
            ++i;
            continue;
        }
        const QByteArray line = bytes.mid(start, i - start);
        if (ConfigFiles::isUtf8(line))
            result.text += QString::fromUtf8(line) + QLatin1Char('\n');
        else
            result.whole = false;
        i += breakLength;
        start = i;
    }
    return result;
}

// Applies what a settings file holds; false when the file is there but was not read whole.
bool applyFile(Settings& s, File file, const QString& path)
{
    const ConfigFiles::ReadResult read = ConfigFiles::readSmall(path);
    if (read.state != ConfigFiles::ReadState::ok)
        return read.state == ConfigFiles::ReadState::absent;
    const FileText text = utf8Lines(read.data);
    apply(s, file, ConfigStore::parse(text.text));
    return text.whole;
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

Loaded loadChecked()
{
    Loaded loaded;
    const bool config = applyFile(loaded.settings, File::config, Paths::configFile());
    const bool appConfig = applyFile(loaded.settings, File::appConfig, Paths::appConfigFile());
    loaded.fromUnreadable = !config || !appConfig;
    return loaded;
}

Settings load()
{
    return loadChecked().settings;
}

QString configText(const Settings& s)
{
    return text(s, File::config);
}

QString appConfigText(const Settings& s)
{
    return text(s, File::appConfig);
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
