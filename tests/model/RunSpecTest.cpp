/*
 * Checks how the run model turns its fields into Japanese texts and keeps its small rules. A run
 * spec gives a time label and a longer summary, a history entry tells how it ended and how long
 * the lid was closed, and a preset shows its name or a fallback. Most tests walk a table of cases,
 * while others change one object step by step, so there each expectation depends on the
 * assignments before it and the order of the steps matters.
 */
#include "model/RunSpec.h"
#include "model/HistoryEntry.h"
#include "model/StringTable.h"
#include "model/UserPreset.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Sets the kind and leaves the other fields at their defaults. The "without ..." rows below rely
// on that to show each label's fallback.
RunSpec specOf(RunSpec::Kind kind)
{
    RunSpec s;
    s.kind = kind;
    return s;
}

} // namespace

TEST(RunSpec, TimeLabelByKind)
{
    struct Case {
        const char* name;
        RunSpec spec;
        QString label;
    };
    RunSpec eightHours = specOf(RunSpec::Kind::duration);
    // The key is a code for a fixed duration and not the number of hours: key "7" is shown as 8
    // 時間.
    eightHours.durationKey = QStringLiteral("7");
    RunSpec unknownKey = specOf(RunSpec::Kind::duration);
    // A key that is not known drops the number and keeps the bare unit, the same result as having
    // no key at all.
    unknownKey.durationKey = QStringLiteral("x");
    RunSpec until = specOf(RunSpec::Kind::until);
    until.untilHour = 7;
    // The minute is padded to two digits and the hour is not, so 7 and 5 become 7:05.
    until.untilMinute = 5;
    RunSpec custom = specOf(RunSpec::Kind::custom);
    // 5400 seconds are 3600 + 1800, shown as 1時間30分. With no seconds set the label is 0秒 and not
    // an empty text.
    custom.customSeconds = 5400;
    RunSpec watch = specOf(RunSpec::Kind::watch);
    watch.appName = QStringLiteral("Kdenlive");
    const Case cases[] = {
        {"duration row", eightHours, QStringLiteral("8 時間")},
        {"unknown duration key", unknownKey, QStringLiteral("時間")},
        {"duration without key", specOf(RunSpec::Kind::duration), QStringLiteral("時間")},
        {"until", until, QStringLiteral("7:05 まで")},
        {"until without time", specOf(RunSpec::Kind::until), QStringLiteral("0:00 まで")},
        {"custom", custom, QStringLiteral("1時間30分")},
        {"custom without seconds", specOf(RunSpec::Kind::custom), QStringLiteral("0秒")},
        {"watch", watch, QStringLiteral("Kdenlive が終わるまで")},
        {"watch without name", specOf(RunSpec::Kind::watch), QStringLiteral("アプリ が終わるまで")},
        {"infinite", specOf(RunSpec::Kind::infinite), QStringLiteral("無制限")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.spec.timeLabel(), c.label) << c.name;
}

class RunSpecTable : public TempHomeTest {};

TEST_F(RunSpecTable, TheUntilTextOfTheTableIsNeverAFormatOfTheCLibrary)
{
    // The translated text carries %s and %n, which printf would take as conversions and look for
    // arguments that are not there. The label fills in just %d and %02d, turns %% into one % and
    // passes the rest through, so 7 and 5 give "%s%n 7時05分まで%".
    StringTable::setForTesting(
        QHash<QString, QString>{{QStringLiteral("%d:%02d まで"), QStringLiteral("%s%n %d時%02d分まで%%")}});
    RunSpec until = specOf(RunSpec::Kind::until);
    until.untilHour = 7;
    until.untilMinute = 5;
    EXPECT_EQ(until.timeLabel(), QStringLiteral("%s%n 7時05分まで%"));
}

TEST(RunSpec, SummaryPartsInOrder)
{
    // The parts are joined by " · ": the time label first, then the display, the action at the end
    // and the lid.
    RunSpec s = specOf(RunSpec::Kind::infinite);
    s.thenAction = QStringLiteral("sleep");
    s.lid = true;
    EXPECT_EQ(s.summary(),
              QStringLiteral("無制限 · ディスプレイは常時オン · 終わったらスリープ · ノートパソコンを閉じても"));

    // The action is matched exactly, case included. "Sleep" and an unknown word drop their part
    // just as "none" does, and the parts around it stay.
    for (const char* action : {"none", "Sleep", "later"}) {
        s.thenAction = QString::fromLatin1(action);
        EXPECT_EQ(s.summary(), QStringLiteral("無制限 · ディスプレイは常時オン · ノートパソコンを閉じても")) << action;
    }

    s.lid = false;
    // This also fills the optional, which the battery floor needs before it can be set through the
    // arrow below.
    s.conditions = RunConditions{};
    EXPECT_EQ(s.summary(), QStringLiteral("無制限 · ディスプレイは常時オン")) << "empty conditions are left out";
    s.conditions->batteryFloor = 20;
    // No minutes were given, so dimming starts with the default of 5, which the summary shows.
    s.setDisplay(DisplayChoice::dim);
    EXPECT_EQ(s.summary(), QStringLiteral("無制限 · ディスプレイは5分で暗く · バッテリー20%で終了"));
}

TEST(RunSpec, DisplayChoiceAndDimMinutes)
{
    RunSpec s;
    EXPECT_EQ(s.display(), DisplayChoice::on);
    // The display is still kept on here, so the 10 is dropped: the field stays empty and the
    // getter falls back to 5.
    s.setDimMinutesValue(10);
    EXPECT_FALSE(s.dimMinutes) << "minutes only change while dimming";
    EXPECT_EQ(s.dimMinutesValue(), 5);

    s.setDisplay(DisplayChoice::dim);
    EXPECT_EQ(s.dimMinutes, 5);
    s.setDimMinutesValue(10);
    // The default of 5 is filled in only when no minutes are set, so choosing dim twice does not
    // undo the 10.
    s.setDisplay(DisplayChoice::dim);
    EXPECT_EQ(s.dimMinutes, 10) << "dim again keeps the minutes";

    // The choice is held in two fields: on and dim differ by the minutes being set, and off has
    // preventDisplay false. Leaving dim must clear the minutes, or stale ones would remain beside
    // the new choice.
    s.setDisplay(DisplayChoice::on);
    EXPECT_TRUE(s.preventDisplay);
    EXPECT_FALSE(s.dimMinutes);
    // Dims first so that off has minutes to clear.
    s.setDisplay(DisplayChoice::dim);
    s.setDisplay(DisplayChoice::off);
    EXPECT_FALSE(s.preventDisplay);
    EXPECT_FALSE(s.dimMinutes);
    EXPECT_EQ(s.display(), DisplayChoice::off);
}

TEST(HistoryEntry, ResultText)
{
    // Without guarded seconds the entry counts as still running. Once they are set it has ended,
    // even when no reason is known.
    HistoryEntry e;
    EXPECT_EQ(e.resultText(), QStringLiteral("動いています"));
    e.guardedSeconds = 5400;
    // An unknown reason such as "crash" and a missing one share the text of "user", so a history
    // with unfamiliar reasons can still be shown.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {QStringLiteral("timeup"), QStringLiteral("1時間30分 で時間になりました")},
        {QStringLiteral("watch"), QStringLiteral("アプリが終わり 1時間30分 で終了")},
        {QStringLiteral("idle"), QStringLiteral("処理が終わり 1時間30分 で終了")},
        {QStringLiteral("battery"), QStringLiteral("バッテリーが減り 1時間30分 で終了")},
        {QStringLiteral("user"), QStringLiteral("1時間30分 で停止しました")},
        {QStringLiteral("crash"), QStringLiteral("1時間30分 で停止しました")},
        {std::nullopt, QStringLiteral("1時間30分 で停止しました")},
    };
    for (const auto& [reason, text] : cases) {
        e.reason = reason;
        EXPECT_EQ(e.resultText(), text) << reason.value_or(QStringLiteral("none")).toStdString();
    }
}

TEST(HistoryEntry, ClosedText)
{
    HistoryEntry e;
    EXPECT_FALSE(e.closedText());
    // Zero seconds count as never closed, the same as no value.
    e.closedSeconds = 0;
    EXPECT_FALSE(e.closedText());
    e.closedSeconds = 600;
    EXPECT_EQ(e.closedText(), QStringLiteral("閉じていた 10分"));
    // Halves round away from zero, so 71.5 gives 72 and -0.5 gives -1, while -0.4 gives "0"
    // without a minus sign. 1e19 is beyond a signed 64-bit integer (about 9.22e18), so the text
    // cannot come from a cast to one.
    const std::pair<double, const char*> temperatures[] = {{71.5, "72"},
                                                           {71.49, "71"},
                                                           {-0.5, "-1"},
                                                           {-0.4, "0"},
                                                           {1e19, "10000000000000000000"},
                                                           {-1e19, "-10000000000000000000"}};
    for (const auto& [chip, shown] : temperatures) {
        e.closedMaxChip = chip;
        EXPECT_EQ(e.closedText(),
                  QStringLiteral("閉じていた 10分・最高 チップ ") + QLatin1String(shown) + QStringLiteral("℃"))
            << chip;
    }
    // A temperature that is not a number leaves out its part only; the closed time is still shown.
    e.closedMaxChip = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(e.closedText(), QStringLiteral("閉じていた 10分"));
}

TEST(UserPreset, DisplayNameAndQuickStarts)
{
    UserPreset p;
    // With no name set, the shown name is built from the spec's time label plus a mark for "no
    // name".
    p.spec = specOf(RunSpec::Kind::infinite);
    EXPECT_EQ(p.displayName(), QStringLiteral("無制限（名前なし）"));
    p.name = QStringLiteral("発表");
    EXPECT_EQ(p.displayName(), QStringLiteral("発表"));

    const auto& quick = UserPreset::quickStarts();
    // Stops the test here if the count is wrong, since the lines below index both entries.
    ASSERT_EQ(quick.size(), 2);
    EXPECT_EQ(&quick, &UserPreset::quickStarts()) << "built once";
    EXPECT_NE(quick[0].id, quick[1].id);
    EXPECT_EQ(quick[0].name, QStringLiteral("さくっとタヴレル"));
    EXPECT_EQ(quick[0].spec.timeLabel(), QStringLiteral("60 分"));
    EXPECT_EQ(quick[1].icon, QStringLiteral("timer"));
    EXPECT_EQ(quick[1].spec.kind, RunSpec::Kind::infinite);
    EXPECT_TRUE(quick[1].spec.lid);
    EXPECT_EQ(UserPreset::icons().size(), 10);
    EXPECT_EQ(UserPreset::icons().first(), QStringLiteral("coffee"));
}

TEST(UserPreset, WithoutOldStartersRemovesOnlyExactCopies)
{
    const auto& quick = UserPreset::quickStarts();
    auto preset = [](const char* name, const RunSpec& spec) {
        UserPreset p;
        p.name = QString::fromUtf8(name);
        p.icon = QStringLiteral("timer");
        p.spec = spec;
        return p;
    };
    // Copies the second starter's spec and changes only the kind and the key, so the preset keeps
    // an old name but no longer an old spec.
    RunSpec twoHours = quick[1].spec;
    twoHours.kind = RunSpec::Kind::duration;
    twoHours.durationKey = QStringLiteral("4");
    const UserPreset mine = preset("会議", quick[0].spec);
    const UserPreset oldFirst = preset("さくっとノクテラ", quick[0].spec);
    const UserPreset oldSecond = preset("スーパーノクテラ", quick[1].spec);
    const UserPreset changedSpec = preset("スーパーノクテラ", twoHours);
    // Has the second old name with the first starter's spec. Name and spec must belong to the same
    // starter for a preset to be removed.
    const UserPreset wrongPlace = preset("スーパーノクテラ", quick[0].spec);

    // Only the two exact pairs go. A user's own preset stays even with a starter's spec, and the
    // kept ones stay in their order.
    const QList<UserPreset> kept = UserPreset::withoutOldStarters({oldFirst, mine, oldSecond, changedSpec, wrongPlace});
    EXPECT_EQ(kept, (QList<UserPreset>{mine, changedSpec, wrongPlace}));
}
