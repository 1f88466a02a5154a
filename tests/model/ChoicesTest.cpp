/*
 * Pins down the small value types that settings and commands are made of: the duration table, the
 * enumerations with their stored texts and labels, the sets of notification events, the run
 * conditions and the push topics. Much of this is text that is written out and read back later, so
 * the tests compare exact strings and also check what happens to input that is unknown, empty,
 * absent or of the wrong type.
 */
#include "model/Choices.h"
#include "model/DurationOption.h"
#include "model/NotifyEvent.h"
#include "model/PushTopic.h"
#include "model/RunConditions.h"
#include "model/RunState.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

TEST(DurationOption, TableAndCommandKeys)
{
    const auto& rows = DurationOption::all();
    // Must hold before the rows are indexed, the last of them at 8.
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows[2].label(), QStringLiteral("90 分"));
    EXPECT_EQ(rows[3].label(), QStringLiteral("2 時間"));
    EXPECT_EQ(rows[8].seconds, 86400);
    EXPECT_FALSE(rows[7].commandKey);
    // A command key is not the row's own number: "2" means row 1, "9" means row 7 and "0" means
    // row 8. A key that no row has, such as "1" or "3", gives no value instead of a nearby row.
    EXPECT_EQ(DurationOption::fromCommandKey(QStringLiteral("9")), QStringLiteral("7"));
    EXPECT_EQ(DurationOption::fromCommandKey(QStringLiteral("2")), QStringLiteral("1"));
    EXPECT_EQ(DurationOption::fromCommandKey(QStringLiteral("0")), QStringLiteral("8"));
    EXPECT_FALSE(DurationOption::fromCommandKey(QStringLiteral("")));
    EXPECT_FALSE(DurationOption::fromCommandKey(QStringLiteral("1")));
    EXPECT_FALSE(DurationOption::fromCommandKey(QStringLiteral("3")));
}

TEST(Choices, RawValuesAreExactAndInCaseOrder)
{
    EXPECT_EQ(fromRawValue<ThenAction>(QStringLiteral("sleep")), ThenAction::sleep);
    EXPECT_FALSE(fromRawValue<ThenAction>(QStringLiteral("Sleep")));
    // The stored text may differ from the enumerator's name, as "auto" does here and "temp" below,
    // so renaming an enumerator must leave these texts alone.
    EXPECT_EQ(rawValue(AppAppearance::automatic), QStringLiteral("auto"));
    EXPECT_EQ(rawValue(FinishReason::timeup), QStringLiteral("timeup"));
    EXPECT_EQ(fromRawValue<NotifyEvent>(QStringLiteral("temp")), NotifyEvent::thermal);
    constexpr auto order = allCases<ThenAction>();
    EXPECT_EQ(order[0], ThenAction::none);
    EXPECT_EQ(order[2], ThenAction::sleep);
    EXPECT_EQ(chipText(DisplayChoice::dim, 5), QStringLiteral("ディスプレイは5分で暗く"));
    EXPECT_EQ(shortLabel(ThenAction::display), QStringLiteral("ディスプレイをオフ"));
    EXPECT_EQ(label(NotifyEvent::thermal), QStringLiteral("温度が高くなった（85℃・95℃）"));
    // No value means that nothing is forced, which is a different answer from a forced light
    // appearance.
    EXPECT_FALSE(forcedDark(AppAppearance::automatic));
    EXPECT_EQ(forcedDark(AppAppearance::dark), true);
}

TEST(NotifyEvent, ParseAndSerialize)
{
    // The output follows the set's own order and not the order of the arguments: waiting is given
    // first and "wait" is written last.
    EXPECT_EQ(NotifyEventSet::serialize({NotifyEvent::waiting, NotifyEvent::thermal}), QStringLiteral("temp,wait"));
    const NotifyEvents both{NotifyEvent::thermal, NotifyEvent::waiting};
    EXPECT_EQ(NotifyEventSet::parse(QStringLiteral("temp,wait"), {}), both);
    EXPECT_EQ(NotifyEventSet::parse(QStringLiteral(",,warn,"), {}), NotifyEvents{NotifyEvent::warnBefore});
    // The fallback is for a value that is absent. One that is present but holds no known name, or
    // nothing at all, means that no event is wanted, so the result is empty and not the default.
    EXPECT_EQ(NotifyEventSet::parse(QStringLiteral("Warn"), NotifyEventSet::macDefault()), NotifyEvents{});
    EXPECT_EQ(NotifyEventSet::parse(QStringLiteral(""), NotifyEventSet::macDefault()), NotifyEvents{});
    EXPECT_EQ(NotifyEventSet::parse(std::nullopt, NotifyEventSet::macDefault()), NotifyEventSet::macDefault());
    EXPECT_EQ(NotifyEventSet::serialize({}), QString());
    EXPECT_EQ(NotifyEventSet::available().size(), 4);
}

TEST(RunConditions, SummaryAndJson)
{
    RunConditions none;
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.summary(), QString());
    RunConditions power;
    power.whileOnPower = true;
    EXPECT_EQ(power.summary(), QStringLiteral("電源アダプタ接続時だけ"));
    RunConditions all{true, 20, true, true};
    EXPECT_EQ(all.summary(),
              QStringLiteral(
                  "処理が終わったら終了 · バッテリー20%で終了 · 電源アダプタ接続時だけ · 外部ディスプレイ接続時だけ"));

    EXPECT_FALSE(power.toJson().contains(QStringLiteral("batteryFloor")));
    // The three flags are always written, and an unset battery floor is left out instead of being
    // stored as null.
    EXPECT_EQ(power.toJson().size(), 3);
    EXPECT_EQ(RunConditions::fromJson(all.toJson()), all);

    // A missing key takes its default, so "{}" decodes to empty conditions. A key that is there
    // with the wrong type rejects the whole object, as do a fractional floor and a floor given as
    // text.
    auto decode = [](const char* json) { return RunConditions::fromJson(QJsonDocument::fromJson(json).object()); };
    EXPECT_EQ(decode("{}"), RunConditions());
    EXPECT_EQ(decode(R"({"batteryFloor":50})")->batteryFloor, 50);
    EXPECT_FALSE(decode(R"({"untilIdle":"yes"})"));
    EXPECT_FALSE(decode(R"({"batteryFloor":20.5})"));
    EXPECT_FALSE(decode(R"({"batteryFloor":"20"})"));
}

TEST(PushTopic, MadeTopicsAreValidAndTheRuleHolds)
{
    // Repeated because one topic could lack a forbidden character by mere luck.
    for (int i = 0; i < 200; ++i) {
        const QString topic = PushTopic::newTopic();
        // The prefix "tr-" takes 3 characters and leaves 16 made ones, from which the easily
        // confused l, I, O, 0 and 1 are kept out.
        EXPECT_EQ(topic.size(), 19);
        EXPECT_TRUE(topic.startsWith(QStringLiteral("tr-")));
        EXPECT_TRUE(PushTopic::isValidTopic(topic)) << topic.toStdString();
        for (QChar c : topic.mid(3))
            EXPECT_FALSE(QStringLiteral("lIO01").contains(c));
    }
    // The limit is inclusive: 64 characters pass, 65 and none fail. Letters, digits, "-" and "_"
    // are accepted, while an accented letter, a blank and a line break are not.
    EXPECT_TRUE(PushTopic::isValidTopic(QString(64, QLatin1Char('a'))));
    EXPECT_FALSE(PushTopic::isValidTopic(QString(65, QLatin1Char('a'))));
    EXPECT_FALSE(PushTopic::isValidTopic(QString()));
    EXPECT_FALSE(PushTopic::isValidTopic(QStringLiteral("caf\u00e9")));
    EXPECT_FALSE(PushTopic::isValidTopic(QStringLiteral("a b")));
    EXPECT_FALSE(PushTopic::isValidTopic(QStringLiteral("a\nb")));
    EXPECT_TRUE(PushTopic::isValidTopic(QStringLiteral("A-z_09")));
}
