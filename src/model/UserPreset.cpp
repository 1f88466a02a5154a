/*
 * Builds, names, cleans up and serialises saved run presets. The two cleaning steps take a whole
 * list and return a new one: one drops former starters, the other replaces repeated ids. Former
 * starters are recognised by comparison with the present quick starts, so changing a quick start's
 * spec also changes which stored presets are dropped. Reading from JSON gives a complete preset or
 * none.
 */
#include "model/UserPreset.h"

#include "model/Edition.h"
#include "model/JsonRead.h"
#include "model/L.h"
#include "model/RecordJson.h"

#include <QSet>

#include <array>

namespace {

RunSpec quickSpec(RunSpec::Kind kind, std::optional<QString> durationKey, bool lid)
{
    RunSpec s;
    s.kind = kind;
    s.durationKey = std::move(durationKey);
    s.preventDisplay = true;
    s.thenAction = QStringLiteral("none");
    s.lid = lid;
    return s;
}

} // namespace

QString UserPreset::displayName() const
{
    if (!name.isEmpty())
        return name;
    return L(QStringLiteral("%@（名前なし）"), spec.timeLabel());
}

const QStringList& UserPreset::icons()
{
    static const QStringList glyphs{
        QStringLiteral("coffee"),     QStringLiteral("co_present"),   QStringLiteral("movie"),
        QStringLiteral("download"),   QStringLiteral("cloud_upload"), QStringLiteral("videocam"),
        QStringLiteral("music_note"), QStringLiteral("terminal"),     QStringLiteral("school"),
        QStringLiteral("timer"),
    };
    return glyphs;
}

const QList<UserPreset>& UserPreset::quickStarts()
{
    static const QList<UserPreset> presets{
        {QUuid::createUuid(), L(QStringLiteral("さくっとタヴレル")), QStringLiteral("coffee"),
         quickSpec(RunSpec::Kind::duration, QStringLiteral("2"), false)},
        {QUuid::createUuid(), L(QStringLiteral("スーパータヴレル")), QStringLiteral("timer"),
         quickSpec(RunSpec::Kind::infinite, std::nullopt, Edition::hasLid)},
    };
    return presets;
}

QList<UserPreset> UserPreset::withoutOldStarters(const QList<UserPreset>& presets)
{
    // Paired by position with quickStarts(): the first old name belongs to the first quick start,
    // so both lists must keep the same order and this one must not be the longer.
    static const std::array oldNames{QStringLiteral("さくっとノクテラ"), QStringLiteral("スーパーノクテラ")};
    const QList<UserPreset>& starters = quickStarts();
    QList<UserPreset> kept;
    for (const UserPreset& p : presets) {
        bool oldStarter = false;
        // The whole spec has to match as well, so a preset that kept the old name but was changed
        // by the user stays.
        for (std::size_t i = 0; i < oldNames.size(); ++i)
            oldStarter = oldStarter || (p.name == oldNames[i] && p.spec == starters[static_cast<qsizetype>(i)].spec);
        if (!oldStarter)
            kept << p;
    }
    return kept;
}

QList<UserPreset> UserPreset::withUniqueIds(const QList<UserPreset>& presets)
{
    QList<UserPreset> result = presets;
    QSet<QUuid> seen;
    for (UserPreset& p : result) {
        // With ids A, A, B the first A stays and the second gets a new id; the loop repeats until
        // the id differs from those of the earlier rows.
        while (seen.contains(p.id))
            p.id = QUuid::createUuid();
        seen.insert(p.id);
    }
    return result;
}

QJsonObject UserPreset::toJson() const
{
    return {
        {QStringLiteral("id"), RecordJson::uuidText(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("icon"), icon},
        {QStringLiteral("spec"), spec.toJson()},
    };
}

std::optional<UserPreset> UserPreset::fromJson(const QJsonObject& object)
{
    JsonRead read(object);
    const auto id = RecordJson::uuidFrom(read.requiredString(QStringLiteral("id")));
    UserPreset p;
    p.name = read.requiredString(QStringLiteral("name"));
    p.icon = read.requiredString(QStringLiteral("icon"));
    // A missing spec is passed on as an empty object, which RunSpec::fromJson refuses because its
    // required keys are absent.
    const auto spec = RunSpec::fromJson(read.optionalObject(QStringLiteral("spec")).value_or(QJsonObject()));
    if (!id || !spec || !read.ok())
        return std::nullopt;
    p.id = *id;
    p.spec = *spec;
    return p;
}
