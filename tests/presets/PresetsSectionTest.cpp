/*
 * Checks the section that offers presets as cards, against a model whose presets are set up in
 * each test. The model decides what is there: an add button when it has no presets, otherwise an
 * edit button and up to four cards, with a menu for the rest. A test builds the section on the
 * model, renders it at a fixed width so that it has its layout, and then clicks or triggers items.
 * The results are read from the model's phase, choice, selection and settings tab, or from the
 * recorded alerts.
 */
#include "views/ViewTest.h"

#include "DurationSpec.h"

#include "presets/PlainButton.h"
#include "presets/PresetAddButton.h"
#include "presets/PresetCard.h"
#include "presets/PresetsSection.h"
#include "ui/Theme.h"
#include "ui/ToolTip.h"

#include <QMenu>
#include <QTest>

namespace {

// With a gap of 8 between the columns, each card gets (556 - 8) / 2 = 274, and the right column
// starts at 274 + 8 = 282. The division leaves no remainder, so the tests can compare exact
// positions.
constexpr int sectionWidth = 556;

// Presets made by addPresets are numbered from the top of the list, and their duration keys repeat
// after nine: P3 has key "3", P9 has "9" and P10 has "1" again. A started preset can so be told by
// the model's choice.
class PresetsSectionTest : public ViewTest {
protected:
    // The appearance is shared by all tests, and a failed assertion can end a test while it is
    // dark. Setting it here covers that case too.
    void TearDown() override
    {
        AppearanceState::shared().setAppearance(Appearance::light);
        ViewTest::TearDown();
    }

    // Presets named "P1" to "Pn", in that order, each on the duration key of its number.
    static void addPresets(AppModel& m, int count)
    {
        // New presets go first, so the last one is added first.
        for (int i = count; i >= 1; --i)
            m.addPreset(QStringLiteral("P%1").arg(i), QStringLiteral("coffee"),
                        durationSpec(QString::number((i - 1) % 9 + 1)), nullptr);
    }

    // Renders the section in both appearances, the light one last.
    // Renders the section in both appearances, the light one last, as it looks before the
    // keyboard has moved the focus.
    static void shoot(PresetsSection& section, const QString& name)
    {
        // Bringing the section up can give one of its widgets the focus, which would show in the
        // picture. The focus is therefore cleared after this first grab, and the same name is
        // taken again at the end.
        WidgetShots::grab(&section, name, sectionWidth);
        // No widget has the focus when the window isn't active, so the pointer may be null.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        AppearanceState::shared().setAppearance(Appearance::dark);
        WidgetShots::grab(&section, name + QStringLiteral("-dark"), sectionWidth);
        AppearanceState::shared().setAppearance(Appearance::light);
        WidgetShots::grab(&section, name, sectionWidth);
    }

    // Separators have no text, so they get a mark of their own. A whole menu can then be compared
    // in one go, including where its separator sits.
    static QStringList titles(const QMenu* menu)
    {
        QStringList list;
        for (const QAction* item : menu->actions())
            list << (item->isSeparator() ? QStringLiteral("---") : item->text());
        return list;
    }

    int opened = 0; // settings windows asked for
};

} // namespace

TEST_F(PresetsSectionTest, WithoutPresetsTheDashedButtonOpensThePresetsTab)
{
    AppModel& m = makeModel();
    // Stands in for the settings window: it counts the requests, and the model tells which tab was
    // asked for.
    m.setOnShowSettings([&] { ++opened; });
    PresetsSection section(m);
    shoot(section, QStringLiteral("presets-empty"));

    PresetAddButton* add = section.addButton();
    // The pointer is used throughout the rest of the test, so a missing button ends it here.
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(section.editButton(), nullptr);
    EXPECT_TRUE(section.cards().isEmpty());
    EXPECT_EQ(add->title(), QStringLiteral("プリセットを作る"));
    EXPECT_EQ(add->detail(), QStringLiteral("よく使う組み合わせを、クリックするだけで始められます"));
    EXPECT_EQ(add->toolTip(), ToolTip::plain(QStringLiteral("設定のウインドウのプリセットのタブを開きます")));
    // The whole width, at least 40 high, the label centred in it.
    EXPECT_EQ(add->geometry(), QRect(0, 0, sectionWidth, std::max(40, add->height())));
    // The expected rectangle above uses the button's own height once that reaches 40: 44 is
    // compared with 44, but 36 with 40. This line states the lower limit by itself.
    EXPECT_GE(add->height(), 40);
    EXPECT_NEAR(add->labelRect().center().x(), sectionWidth / 2.0, 1);
    // A label as wide as the button would pass the check for centring as well, so it also has to
    // start inside the edge.
    EXPECT_GT(add->labelRect().left(), 0);

    // The click lands in the corner, away from the label, because the whole surface of the button
    // has to react.
    QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(m.settingsTab(), SettingsTab::presets);
    // There is no preset to select, so the tab opens without a selection, and the click starts no
    // run.
    EXPECT_EQ(m.selectedPresetID(), std::nullopt);
    EXPECT_EQ(m.phase(), Phase::setup);
}

// Cards for the first four, two to a row, the odd one in the left column; the rest in a menu
// whose items carry the key up to the ninth preset.
TEST_F(PresetsSectionTest, CardsAndMoreMenuByCount)
{
    // An empty value for the more button's text means that the button must be missing, not that it
    // has no label.
    struct Case {
        int presets;
        QStringList badges;
        std::optional<QString> more;
        QStringList items;
    };
    // The ideographic space that separates a preset's name from its key within a menu item.
    const QString ideo(QChar(0x3000));
    // The counts sit at the limits: four presets still fit on the cards, five need the menu for
    // one, and twelve leave 12 - 4 = 8 for it. Of those eight, P5 to P9 carry a key, and P10 to
    // P12 show just their names.
    const QList<Case> cases{
        {1, {QStringLiteral("Alt+1")}, std::nullopt, {}},
        {4,
         {QStringLiteral("Alt+1"), QStringLiteral("Alt+2"), QStringLiteral("Alt+3"), QStringLiteral("Alt+4")},
         std::nullopt,
         {}},
        {5,
         {QStringLiteral("Alt+1"), QStringLiteral("Alt+2"), QStringLiteral("Alt+3"), QStringLiteral("Alt+4")},
         QStringLiteral("ほか 1件"),
         {QStringLiteral("P5") + ideo + QStringLiteral("Alt+5"), QStringLiteral("---"), QStringLiteral("編集…")}},
        {12,
         {QStringLiteral("Alt+1"), QStringLiteral("Alt+2"), QStringLiteral("Alt+3"), QStringLiteral("Alt+4")},
         QStringLiteral("ほか 8件"),
         {QStringLiteral("P5") + ideo + QStringLiteral("Alt+5"), QStringLiteral("P6") + ideo + QStringLiteral("Alt+6"),
          QStringLiteral("P7") + ideo + QStringLiteral("Alt+7"), QStringLiteral("P8") + ideo + QStringLiteral("Alt+8"),
          QStringLiteral("P9") + ideo + QStringLiteral("Alt+9"), QStringLiteral("P10"), QStringLiteral("P11"),
          QStringLiteral("P12"), QStringLiteral("---"), QStringLiteral("編集…")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presets);
        AppModel& m = makeModel();
        // Empties the list first, so that the count of this case holds whatever the model started
        // with.
        m.setPresets({}, nullptr, QString());
        addPresets(m, c.presets);
        PresetsSection section(m);
        shoot(section, QStringLiteral("presets-%1").arg(c.presets));

        EXPECT_EQ(section.addButton(), nullptr);
        ASSERT_NE(section.editButton(), nullptr);
        EXPECT_EQ(section.editButton()->accessibleName(), QStringLiteral("編集…"));
        EXPECT_EQ(section.editButton()->color(), Theme::accent());
        // QRect::right() is the last column inside the rectangle, one less than left plus width.
        // Adding 1 gives the edge that has to meet the section's width; bottom() is treated the
        // same way below.
        EXPECT_EQ(section.editButton()->geometry().right() + 1, sectionWidth);
        const QList<PresetCard*> cards = section.cards();
        QStringList badges;
        // A card without a badge adds an empty text, which keeps the list in step with the cards
        // and makes the comparison fail visibly.
        for (const PresetCard* card : cards)
            badges << card->badge().value_or(QString());
        EXPECT_EQ(badges, c.badges);
        for (int i = 0; i < cards.size(); ++i) {
            EXPECT_EQ(cards.at(i)->preset().name, QStringLiteral("P%1").arg(i + 1));
            EXPECT_EQ(cards.at(i)->index(), i);
            EXPECT_EQ(cards.at(i)->height(), 50);
            // Two equal columns 8 apart over the whole width; rows 8 apart.
            EXPECT_EQ(cards.at(i)->width(), (sectionWidth - 8) / 2);
            EXPECT_EQ(cards.at(i)->x(), i % 2 == 0 ? 0 : (sectionWidth - 8) / 2 + 8);
            // The first row has nothing above it. From the third card on, each is compared with
            // the card two places earlier, the one above it in the same column, which with a
            // height of 50 puts rows 58 apart.
            if (i >= 2) {
                EXPECT_EQ(cards.at(i)->y(), cards.at(i - 2)->geometry().bottom() + 1 + 8);
            }
        }
        // No button means no menu, so the rest of this case has nothing to look at.
        if (!c.more) {
            EXPECT_EQ(section.moreButton(), nullptr);
            continue;
        }
        ASSERT_NE(section.moreButton(), nullptr);
        EXPECT_EQ(section.moreButton()->accessibleName(), *c.more);
        EXPECT_EQ(section.moreButton()->toolTip(),
                  ToolTip::plain(QStringLiteral("5件目からのプリセット。クリックするとすぐ始まります")));
        // At the trailing edge, under the grid.
        EXPECT_EQ(section.moreButton()->geometry().right() + 1, sectionWidth);
        EXPECT_GT(section.moreButton()->y(), cards.last()->geometry().bottom());
        EXPECT_EQ(titles(section.moreMenu()), c.items);
    }
}

TEST_F(PresetsSectionTest, ACardStartsItsPresetAndAWatchedAppThatIsNotRunningOnlyAlerts)
{
    AppModel& m = makeModel();
    // The watched application isn't running in this test, which is what makes this preset
    // impossible to start.
    RunSpec watch;
    watch.kind = RunSpec::Kind::watch;
    watch.appBundleID = QStringLiteral("org.example.Render");
    watch.appName = QStringLiteral("Render");
    m.addPreset(QStringLiteral("書き出し"), QStringLiteral("movie"), watch, nullptr);
    // Added last and therefore first in the list: this one becomes card 0, and the watching preset
    // moves to card 1.
    m.addPreset(QStringLiteral("三十分"), QStringLiteral("timer"), durationSpec(QStringLiteral("1")), nullptr);
    PresetsSection section(m);
    WidgetShots::grab(&section, QStringLiteral("presets-two"), sectionWidth);
    ASSERT_EQ(section.cards().size(), 2);

    // The preset that can't start is tried first. The model has to stay in setup with a single
    // alert, and the click on the other card shows that the failed try blocks nothing.
    QTest::mouseClick(section.cards().at(1), Qt::LeftButton);
    EXPECT_EQ(m.phase(), Phase::setup);
    ASSERT_EQ(m_alerts.asked.size(), 1);
    EXPECT_EQ(m_alerts.asked.first().first, QStringLiteral("始められませんでした"));
    EXPECT_EQ(m_alerts.asked.first().second,
              QStringLiteral("Render が起動していません。起動してから、もう一度クリックしてください"));

    QTest::mouseClick(section.cards().at(0), Qt::LeftButton);
    EXPECT_EQ(m.phase(), Phase::running);
    EXPECT_EQ(m.choice(), QStringLiteral("1"));
}

TEST_F(PresetsSectionTest, WhileBusyACardStartsNothing)
{
    AppModel& m = makeModel();
    addPresets(m, 1);
    PresetsSection section(m);
    WidgetShots::grab(&section, QStringLiteral("presets-busy"), sectionWidth);
    // Turning the lid guard on is what makes the model busy here. The assertion after it makes
    // sure of that, as the test would otherwise prove nothing about the busy state.
    m.setLidGuard(true);
    ASSERT_TRUE(m.isBusy());
    QTest::mouseClick(section.cards().first(), Qt::LeftButton);
    // The first item of a card's menu also starts its preset, so that way in is tried as well as
    // the click.
    section.cards().first()->makeContextMenu(&section)->actions().first()->trigger();
    EXPECT_EQ(m.phase(), Phase::setup);
}

TEST_F(PresetsSectionTest, EditEntriesOpenThePresetsTabOnTheRightPreset)
{
    AppModel& m = makeModel();
    m.setOnShowSettings([&] { ++opened; });
    addPresets(m, 5);
    PresetsSection section(m);
    WidgetShots::grab(&section, QStringLiteral("presets-edit"), sectionWidth);

    // The header's button selects the first preset when none is selected.
    QTest::mouseClick(section.editButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(m.settingsTab(), SettingsTab::presets);
    EXPECT_EQ(m.selectedPresetID(), m.presets().at(0).id);

    // The card's menu opens its own preset.
    PresetCard* third = section.cards().at(2);
    // The menu is made once and used twice, for editing here and for starting at the end of the
    // test, with changes of tab and selection in between.
    QMenu* menu = third->makeContextMenu(&section);
    EXPECT_EQ(titles(menu), (QStringList{QStringLiteral("この内容で始める"), QStringLiteral("編集…")}));
    // The tab is still the presets tab from the click before. Moving it away first lets the check
    // below show that the item itself brings it back.
    m.setSettingsTab(SettingsTab::general);
    menu->actions().at(1)->trigger();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(m.settingsTab(), SettingsTab::presets);
    EXPECT_EQ(m.selectedPresetID(), m.presets().at(2).id);

    // The more menu's edit item keeps that selection.
    section.moreMenu()->actions().last()->trigger();
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(m.selectedPresetID(), m.presets().at(2).id);

    // The started preset is the card's own, P3 with key "3", whatever is selected in the settings.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(m.phase(), Phase::running);
    EXPECT_EQ(m.choice(), QStringLiteral("3"));
}

TEST_F(PresetsSectionTest, AMoreMenuItemStartsItsPresetAndNamesStayLiteral)
{
    AppModel& m = makeModel();
    // New presets go to the top, so the order ends up as P1 to P4 on the cards, then the preset
    // without a name at index 4 and "A&B" at index 5.
    m.addPreset(QStringLiteral("A&B"), QStringLiteral("movie"), durationSpec(QStringLiteral("8")), nullptr);
    m.addPreset(QString(), QStringLiteral("movie"), durationSpec(QStringLiteral("9")), nullptr);
    addPresets(m, 4); // newer, so they take the cards
    PresetsSection section(m);
    WidgetShots::grab(&section, QStringLiteral("presets-six"), sectionWidth);
    const QList<QAction*> items = section.moreMenu()->actions();
    // Two presets, the separator and the edit item.
    ASSERT_EQ(items.size(), 4);
    // A menu would read "&" as a mnemonic; a preset without a name shows its display name.
    EXPECT_EQ(items.at(0)->text(), m.presets().at(4).displayName() + QChar(0x3000) + QStringLiteral("Alt+5"));
    // In a menu text "&&" is shown as a single "&", while a lone one would vanish and underline
    // the letter after it.
    EXPECT_EQ(items.at(1)->text(), QStringLiteral("A&&B") + QChar(0x3000) + QStringLiteral("Alt+6"));
    // Key "8" belongs to "A&B", so the choice shows that the second item starts the second preset
    // of the menu and not one from the cards.
    items.at(1)->trigger();
    EXPECT_EQ(m.phase(), Phase::running);
    EXPECT_EQ(m.choice(), QStringLiteral("8"));
}

TEST_F(PresetsSectionTest, ACardCutsLongTextsWithAnEllipsisAndNamesItsKey)
{
    AppModel& m = makeModel();
    const QString longName = QStringLiteral("とても長い名前のプリセットで、カードの幅にはとても収まりません");
    m.addPreset(longName, QStringLiteral("school"), durationSpec(QStringLiteral("4")), nullptr);
    PresetsSection section(m);
    WidgetShots::grab(&section, QStringLiteral("presets-long"), sectionWidth);
    PresetCard* card = section.cards().first();
    EXPECT_EQ(card->height(), 50);
    EXPECT_TRUE(card->shownName().endsWith(QStringLiteral("…")));
    // Without its last character, the ellipsis, the shown text has to be the exact beginning of
    // the name. How many characters fit depends on the font, so no number is fixed here.
    EXPECT_TRUE(longName.startsWith(card->shownName().chopped(1)));
    // The shortened text is for the eye; assistive tools get the whole name.
    EXPECT_EQ(card->accessibleName(), longName);
    const QString summary = m.presets().first().spec.summary();
    // The preset is the first in the list, hence Alt+1 in the tooltip. The summary is taken from
    // the model, so the test does not repeat its wording.
    EXPECT_EQ(card->toolTip(),
              ToolTip::plain(summary + QStringLiteral("\nクリックするとすぐ始まります（Alt+1。キーはメニュー"
                                                      "バーの「プリセット」メニューが受ける）")));
}

TEST_F(PresetsSectionTest, HoverSwitchesTheCardsFill)
{
    AppModel& m = makeModel();
    addPresets(m, 2);
    PresetsSection section(m);
    WidgetShots::grab(&section, QStringLiteral("presets-hover"), sectionWidth);
    PresetCard* card = section.cards().first();
    EXPECT_EQ(card->currentFill(), Theme::surface().now());
    // The enter and leave events are sent straight to the card, so the result doesn't depend on
    // where the real mouse pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(card, &enter);
    EXPECT_TRUE(card->isHovering());
    EXPECT_EQ(card->currentFill(), Theme::hover().now());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card, &leave);
    // Leaving must bring back the plain fill, the same colour as before the pointer came.
    EXPECT_EQ(card->currentFill(), Theme::surface().now());
}

TEST_F(PresetsSectionTest, FollowsTheModelsPresets)
{
    AppModel& m = makeModel();
    // The section is built while the model is empty and stays the same object throughout, so what
    // changes below comes from the model's own notifications.
    PresetsSection section(m);
    WidgetShots::grab(&section, QStringLiteral("presets-follow"), sectionWidth);
    ASSERT_NE(section.addButton(), nullptr);
    m.addPreset(QStringLiteral("会議"), QStringLiteral("co_present"), durationSpec(QStringLiteral("2")), nullptr);
    // Read directly after the change, with no rendering or waiting in between: the section has to
    // be rebuilt by the time addPreset returns. Its buttons and cards are asked for anew each
    // time, since a rebuild can replace them.
    EXPECT_EQ(section.addButton(), nullptr);
    ASSERT_EQ(section.cards().size(), 1);
    EXPECT_EQ(section.cards().first()->preset().name, QStringLiteral("会議"));
    // Deleting the last preset has to lead back to the empty state, with the add button in place
    // of the cards.
    m.deletePreset(m.presets().first(), nullptr);
    EXPECT_NE(section.addButton(), nullptr);
    EXPECT_TRUE(section.cards().isEmpty());
}
