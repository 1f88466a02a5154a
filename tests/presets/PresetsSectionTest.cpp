#include "views/ViewTest.h"

#include "presets/PresetAddButton.h"
#include "presets/PresetCard.h"
#include "presets/PresetsSection.h"
#include "ui/ActionButton.h"
#include "ui/IconButton.h"
#include "ui/ShellActions.h"
#include "ui/ToolTip.h"

#include <QMenu>
#include <QTest>

namespace {

class PresetsSectionTest : public ViewTest {
protected:
    void TearDown() override
    {
        ShellActions::setShowSettings(nullptr);
        ViewTest::TearDown();
    }

    static RunSpec durationSpec(const QString& key)
    {
        RunSpec spec;
        spec.durationKey = key;
        return spec;
    }

    // Presets named "P1" to "Pn", in that order, each on the duration key of its number.
    void addPresets(AppModel& m, int count)
    {
        // New presets go first, so the last one is added first.
        for (int i = count; i >= 1; --i)
            m.addPreset(QStringLiteral("P%1").arg(i), QStringLiteral("coffee"),
                        durationSpec(QString::number((i - 1) % 9 + 1)), nullptr);
    }
};

} // namespace

TEST_F(PresetsSectionTest, WithoutPresetsTheAddButtonOpensThePresetsTab)
{
    AppModel& m = makeModel();
    int shown = 0;
    ShellActions::setShowSettings([&] {
        EXPECT_EQ(m.settingsTab(), SettingsTab::presets);
        ++shown;
    });
    PresetsSection section(m);
    WidgetShots::grab(&section, QStringLiteral("presets-empty"), 556);
    ASSERT_NE(section.addButton(), nullptr);
    EXPECT_EQ(section.editButton(), nullptr);
    EXPECT_TRUE(section.cards().isEmpty());
    EXPECT_EQ(section.addButton()->title(), QStringLiteral("プリセットを作る"));
    EXPECT_EQ(section.addButton()->detail(), QStringLiteral("よく使う組み合わせを、クリックするだけで始められます"));
    EXPECT_EQ(section.addButton()->toolTip(),
              ToolTip::plain(QStringLiteral("設定のウインドウのプリセットのタブを開きます")));

    QTest::mouseClick(section.addButton(), Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(m.phase(), Phase::setup);
}

TEST_F(PresetsSectionTest, ShowsFourCardsInTwoColumnsAndTheRestInAMenu)
{
    AppModel& m = makeModel();
    addPresets(m, 6);
    PresetsSection section(m);
    WidgetShots::grab(&section, QStringLiteral("presets-six"), 556);

    EXPECT_EQ(section.addButton(), nullptr);
    ASSERT_NE(section.editButton(), nullptr);
    EXPECT_EQ(section.editButton()->toolTip(), ToolTip::plain(QStringLiteral("追加・編集・並べ替え・削除")));
    const QList<PresetCard*> cards = section.cards();
    ASSERT_EQ(cards.size(), PresetsSection::cardLimit);
    for (int i = 0; i < cards.size(); ++i)
        EXPECT_EQ(cards.at(i)->preset().name, QStringLiteral("P%1").arg(i + 1));
    // Two equal columns, 8 apart, over the whole width.
    EXPECT_EQ(cards.at(0)->y(), cards.at(1)->y());
    EXPECT_EQ(cards.at(0)->width(), cards.at(1)->width());
    EXPECT_EQ(cards.at(1)->x() - cards.at(0)->geometry().right() - 1, 8);
    EXPECT_EQ(cards.at(0)->width() * 2 + 8, 556);
    EXPECT_GT(cards.at(2)->y(), cards.at(0)->y());

    ASSERT_NE(section.moreButton(), nullptr);
    EXPECT_EQ(section.moreButton()->text(), QStringLiteral("ほか 2件"));
    EXPECT_EQ(section.moreButton()->toolTip(),
              ToolTip::plain(QStringLiteral("5件目からのプリセット。クリックするとすぐ始まります")));
    QStringList titles;
    for (QAction* item : section.moreMenu()->actions())
        titles << item->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("P5"), QStringLiteral("P6")}));
}

TEST_F(PresetsSectionTest, FourPresetsNeedNoMenuAndACardStartsItsPreset)
{
    AppModel& m = makeModel();
    addPresets(m, 4);
    PresetsSection section(m);
    WidgetShots::grab(&section, QStringLiteral("presets-four"), 556);
    EXPECT_EQ(section.moreButton(), nullptr);
    ASSERT_EQ(section.cards().size(), 4);

    QTest::mouseClick(section.cards().at(2), Qt::LeftButton);
    EXPECT_EQ(m.phase(), Phase::running);
    EXPECT_EQ(m.choice(), QStringLiteral("3"));
}

TEST_F(PresetsSectionTest, AMenuItemStartsItsPresetAndNamesStayLiteral)
{
    AppModel& m = makeModel();
    m.addPreset(QStringLiteral("A&B"), QStringLiteral("movie"), durationSpec(QStringLiteral("8")), nullptr);
    addPresets(m, 4); // newer, so they take the cards
    PresetsSection section(m);
    WidgetShots::grab(&section, QStringLiteral("presets-five"), 556);
    EXPECT_EQ(section.moreButton()->text(), QStringLiteral("ほか 1件"));
    ASSERT_EQ(section.moreMenu()->actions().size(), 1);
    QAction* item = section.moreMenu()->actions().first();
    // A menu would read "&" as a mnemonic.
    EXPECT_EQ(item->text(), QStringLiteral("A&&B"));
    item->trigger();
    EXPECT_EQ(m.phase(), Phase::running);
    EXPECT_EQ(m.choice(), QStringLiteral("8"));
}

TEST_F(PresetsSectionTest, FollowsTheModelsPresets)
{
    AppModel& m = makeModel();
    PresetsSection section(m);
    WidgetShots::grab(&section, QStringLiteral("presets-follow"), 556);
    ASSERT_NE(section.addButton(), nullptr);
    m.addPreset(QStringLiteral("会議"), QStringLiteral("co_present"), durationSpec(QStringLiteral("2")), nullptr);
    EXPECT_EQ(section.addButton(), nullptr);
    ASSERT_EQ(section.cards().size(), 1);
    EXPECT_EQ(section.cards().first()->preset().name, QStringLiteral("会議"));
    m.deletePreset(m.presets().first(), nullptr);
    EXPECT_NE(section.addButton(), nullptr);
    EXPECT_TRUE(section.cards().isEmpty());
}
