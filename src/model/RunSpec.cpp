/*
 * Holds the rules of a run's settings: the display choice, the range check, the texts shown and
 * the JSON form. The display choice is not stored as such but derived from preventDisplay and
 * dimMinutes, so setDisplay changes both together. fromJson checks types and the kind's word but
 * not ranges; isInRange is the separate step for those. The label and summary fall back to general
 * words or zeros where a field is absent.
 */
#include "model/RunSpec.h"

#include "model/DurationOption.h"
#include "model/Edition.h"
#include "model/Fmt.h"
#include "model/JsonRead.h"
#include "model/L.h"
#include "model/Settings.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr qint64 defaultDimMinutes = 5;

// The "%d" and "%02d" of a looked-up text, filled in order by our own code: the text comes from
// the string table, so it is never handed to a printf of the C library.
QString fillIntegers(const QString& format, std::initializer_list<qint64> values)
{
    // Each branch adds to i one less than the length it consumed, as the loop adds the last one.
    // With 9 and 5, "%d:%02d" becomes "9:05". A placeholder left over once the values run out is
    // copied as it stands.
    QString out;
    auto next = values.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QStringView rest = QStringView(format).mid(i);
        if (rest.startsWith(QLatin1String("%%"))) {
            out += QLatin1Char('%');
            ++i;
        } else if (rest.startsWith(QLatin1String("%d")) && next != values.end()) {
            out += QString::number(*next++);
            i += 1;
        } else if (rest.startsWith(QLatin1String("%02d")) && next != values.end()) {
            out += QString::number(*next++).rightJustified(2, QLatin1Char('0'));
            i += 3;
        } else {
            out += format[i];
        }
    }
    return out;
}

template <typename T, std::size_t N> bool noneOrOneOf(const std::optional<T>& value, const std::array<T, N>& allowed)
{
    return !value || std::find(allowed.begin(), allowed.end(), *value) != allowed.end();
}

bool noneOrWithin(const std::optional<qint64>& value, qint64 low, qint64 high)
{
    return !value || (*value >= low && *value <= high);
}

// An absent value leaves its key out instead of writing a null.
template <typename T> void insertIf(QJsonObject& object, const char* key, const std::optional<T>& value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}

} // namespace

DisplayChoice RunSpec::display() const
{
    // Tested first, so minutes loaded from a file beside a false preventDisplay still read as off.
    if (!preventDisplay)
        return DisplayChoice::off;
    return dimMinutes ? DisplayChoice::dim : DisplayChoice::on;
}

void RunSpec::setDisplay(DisplayChoice choice)
{
    preventDisplay = choice != DisplayChoice::off;
    // Choosing dim again keeps the minutes already set, and a first choice starts at 5. The other
    // choices must clear them, or display() would go on answering dim.
    if (choice == DisplayChoice::dim)
        dimMinutes = dimMinutes.value_or(defaultDimMinutes);
    else
        dimMinutes.reset();
}

qint64 RunSpec::dimMinutesValue() const
{
    return dimMinutes.value_or(defaultDimMinutes);
}

// Does nothing unless dimming is already chosen: storing minutes while the display is kept on
// would turn that choice into dim.
void RunSpec::setDimMinutesValue(qint64 minutes)
{
    if (dimMinutes)
        dimMinutes = minutes;
}

// Absent fields pass, and the kind is not compared with the fields present. Both ends of the hour
// and minute ranges are allowed.
bool RunSpec::isInRange(const QDateTime& now) const
{
    if (!noneOrWithin(untilHour, 0, 23) || !noneOrWithin(untilMinute, 0, 59))
        return false;
    if (durationKey && !DurationOption::byKey(*durationKey))
        return false;
    // The end of the run must still be a date that Qt can represent, so a huge count from a file
    // is refused here before it is used to compute one.
    if (customSeconds && (*customSeconds < 1 || !now.addSecs(*customSeconds).isValid()))
        return false;
    if (!noneOrOneOf(dimMinutes, Settings::dimChoices))
        return false;
    return !conditions || noneOrOneOf(conditions->batteryFloor, RunConditions::batteryChoices);
}

QString RunSpec::timeLabel() const
{
    switch (kind) {
    case Kind::duration:
        // A missing key and a key that no longer matches a row both end in the general word below.
        if (const DurationOption* row = durationKey ? DurationOption::byKey(*durationKey) : nullptr)
            return row->label();
        return L(QStringLiteral("時間"));
    case Kind::until:
        return fillIntegers(L(QStringLiteral("%d:%02d まで")), {untilHour.value_or(0), untilMinute.value_or(0)});
    case Kind::custom:
        return Fmt::jp(customSeconds.value_or(0));
    case Kind::watch:
        return L(QStringLiteral("%@ が終わるまで"), appName.value_or(L(QStringLiteral("アプリ"))));
    case Kind::infinite:
        return L(QStringLiteral("無制限"));
    }
    return {};
}

QString RunSpec::summary() const
{
    QStringList parts{timeLabel(), chipText(display(), dimMinutesValue())};
    // A word that is no known action is left out of the summary, yet thenAction keeps it as text
    // and toJson writes it back unchanged.
    const auto action = fromRawValue<ThenAction>(thenAction);
    if (action && *action != ThenAction::none)
        parts << L(QStringLiteral("終わったら%@"), shortLabel(*action));
    // The flag stays stored in an edition without the lid feature; only its mention is dropped.
    if (lid && Edition::hasLid)
        parts << L(QStringLiteral("MacBook を閉じても"));
    if (conditions && !conditions->isEmpty())
        parts << conditions->summary();
    return parts.join(QStringLiteral(" \u00B7 "));
}

QJsonObject RunSpec::toJson() const
{
    QJsonObject object{
        {QStringLiteral("kind"), rawValue(kind)},
        {QStringLiteral("preventDisplay"), preventDisplay},
        {QStringLiteral("thenAction"), thenAction},
        {QStringLiteral("lid"), lid},
    };
    insertIf(object, "durationKey", durationKey);
    insertIf(object, "untilHour", untilHour);
    insertIf(object, "untilMinute", untilMinute);
    insertIf(object, "customSeconds", customSeconds);
    insertIf(object, "appBundleID", appBundleID);
    insertIf(object, "appName", appName);
    insertIf(object, "dimMinutes", dimMinutes);
    if (conditions)
        object.insert(QStringLiteral("conditions"), conditions->toJson());
    return object;
}

std::optional<RunSpec> RunSpec::fromJson(const QJsonObject& object)
{
    JsonRead read(object);
    RunSpec s;
    // An unknown kind gives none here and is refused at the end, together with the failures that
    // the reader gathers from the fields below.
    const auto kind = fromRawValue<Kind>(read.requiredString(QStringLiteral("kind")));
    s.preventDisplay = read.requiredBool(QStringLiteral("preventDisplay"));
    s.thenAction = read.requiredString(QStringLiteral("thenAction"));
    s.lid = read.requiredBool(QStringLiteral("lid"));
    s.durationKey = read.optionalString(QStringLiteral("durationKey"));
    s.untilHour = read.optionalInt64(QStringLiteral("untilHour"));
    s.untilMinute = read.optionalInt64(QStringLiteral("untilMinute"));
    s.customSeconds = read.optionalInt64(QStringLiteral("customSeconds"));
    s.appBundleID = read.optionalString(QStringLiteral("appBundleID"));
    s.appName = read.optionalString(QStringLiteral("appName"));
    s.dimMinutes = read.optionalInt64(QStringLiteral("dimMinutes"));
    if (const auto conditions = read.optionalObject(QStringLiteral("conditions"))) {
        // An absent object leaves the conditions unset. One that is present but malformed also
        // gives none, so it is reported to the reader and the whole spec is refused instead of
        // losing its conditions unnoticed.
        s.conditions = RunConditions::fromJson(*conditions);
        if (!s.conditions)
            read.fail();
    }
    if (!kind || !read.ok())
        return std::nullopt;
    s.kind = *kind;
    return s;
}
