/*
 * Checks the small controls: the segmented choice, the state badge, the condition chip and the row
 * that wraps its items. Expected sizes are written as sums of their fixed parts plus a text width
 * measured with the font in use, so they hold for whatever font is installed. The wrapping is
 * tested twice, first as a calculation on bare sizes, then as a layout that places real widgets.
 */
#include "ui/ConditionChip.h"
#include "ui/FlowRow.h"
#include "ui/SegmentedChoice.h"
#include "ui/StateBadge.h"
#include "ui/Theme.h"
#include "ui/UIType.h"
#include "ui/WidgetShots.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QTest>

#include <cmath>

namespace {

class ControlsTest : public WidgetTest {};

// Rounded up to whole pixels, so that a fraction of a pixel does not cut the text.
int textWidth(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

} // namespace

TEST_F(ControlsTest, SegmentedChoiceShowsOnlyTheBoundValueAndWritesEveryClick)
{
    QString value = QStringLiteral("3"); // a value none of the options has
    QStringList writes;
    // The lambdas refer to value and writes, which are declared first and so outlive the control.
    SegmentedChoice<QString> choice({{QStringLiteral("t"), QStringLiteral("時刻を指定")},
                                     {QStringLiteral("i"), QStringLiteral("自分で入力")},
                                     {QStringLiteral("n"), QStringLiteral("無制限")}},
                                    {[&] { return value; },
                                     [&](const QString& v) {
                                         value = v;
                                         writes << v;
                                     }});
    WidgetShots::grab(&choice, QStringLiteral("segments-none"));
    // A value that matches no option selects nothing; the control does not fall back to the first
    // segment.
    EXPECT_TRUE(choice.selectedIndexes().isEmpty());

    QTest::mouseClick(choice.segments().at(1), Qt::LeftButton);
    EXPECT_EQ(value, QStringLiteral("i"));
    // The selection is read back from the bound value that the click has just written.
    EXPECT_EQ(choice.selectedIndexes(), QList<int>{1});
    EXPECT_TRUE(choice.segments().at(1)->isChecked());
    EXPECT_EQ(choice.segments().at(1)->font(), UIType::bodyBold());
    EXPECT_EQ(choice.segments().at(0)->font(), UIType::body());

    // Clicking the selected segment writes again; it never toggles itself off.
    QTest::mouseClick(choice.segments().at(1), Qt::LeftButton);
    EXPECT_EQ(writes, (QStringList{QStringLiteral("i"), QStringLiteral("i")}));
    EXPECT_TRUE(choice.segments().at(1)->isChecked());
    WidgetShots::grab(&choice, QStringLiteral("segments-selected"));
}

TEST_F(ControlsTest, SegmentedChoiceFollowsItsValueAndKeepsTrackGeometry)
{
    int value = 2;
    // Two options carry the value 2, to show that the selection goes by value and not by position.
    SegmentedChoice<int> choice(
        {{1, QStringLiteral("常時オン")}, {2, QStringLiteral("オフになってよい")}, {2, QStringLiteral("同じ値")}},
        {[&] { return value; }, [&](const int& v) { value = v; }});
    WidgetShots::grab(&choice, QStringLiteral("segments-equal-values"));
    // Equal values all show selected.
    EXPECT_EQ(choice.selectedIndexes(), (QList<int>{1, 2}));
    value = 1;
    // The control does not notice a change made outside its binding until it is told.
    choice.refresh();
    EXPECT_EQ(choice.selectedIndexes(), QList<int>{0});
    WidgetShots::grab(&choice, QStringLiteral("segments-refreshed"));

    const QList<QAbstractButton*> segments = choice.segments();
    // A segment of 30 pixels with 3 pixels of track above and below gives 36.
    EXPECT_EQ(choice.height(), 30 + 2 * 3);
    EXPECT_EQ(segments.at(0)->geometry().topLeft(), QPoint(3, 3));
    // right() of a QRect is the last column inside it, so 1 more leads to its edge and 2 more are
    // the gap.
    EXPECT_EQ(segments.at(1)->x(), segments.at(0)->geometry().right() + 1 + 2);
    // Segment 0 is selected since the refresh and is measured in bold, the others in the normal
    // weight; each is 28 pixels wider than its text.
    EXPECT_EQ(segments.at(0)->width(), textWidth(UIType::bodyBold(), QStringLiteral("常時オン")) + 28);
    EXPECT_EQ(segments.at(1)->width(), textWidth(UIType::body(), QStringLiteral("オフになってよい")) + 28);
    EXPECT_EQ(segments.at(0)->height(), 30);
}

TEST_F(ControlsTest, BadgeAndChipKeepTheirIdealSizes)
{
    StateBadge badge(QStringLiteral("pause_circle"), QStringLiteral("一時停止中"), Theme::pause(), Theme::pauseSoft());
    WidgetShots::grab(&badge, QStringLiteral("state-badge"));
    // The badge text is the note font in a heavier weight, so it has to be measured with that
    // weight.
    QFont semibold = UIType::note();
    semibold.setWeight(QFont::DemiBold);
    EXPECT_EQ(badge.size(), QSize(10 + 16 + 4 + textWidth(semibold, QStringLiteral("一時停止中")) + 10, 26));
    EXPECT_TRUE(badge.fill());

    const QString longText =
        QStringLiteral("電源アダプタ接続時だけ・外部ディスプレイ接続時だけ・バッテリー 20% で終了");
    QWidget narrow;
    narrow.setFixedWidth(120);
    auto* flow = new FlowRow(&narrow);
    auto* chip = new ConditionChip(QStringLiteral("power"), longText);
    flow->addWidget(chip);
    WidgetShots::grab(&narrow, QStringLiteral("condition-chip-long"));
    // The chip keeps the width of its text plus 36 pixels even in a box of 120; it is neither
    // squeezed nor shortened.
    EXPECT_EQ(chip->size(), QSize(8 + 16 + 4 + textWidth(UIType::note(), longText) + 8, 26));
    EXPECT_GT(chip->width(), narrow.width());
    EXPECT_EQ(chip->color(), Theme::sub());
}

TEST(FlowRowArrange, WrapsOnlyPastTheAvailableWidth)
{
    // Reduces the rows to the item numbers they hold, which is all the cases compare.
    const auto indices = [](const QList<FlowRow::Row>& rows) {
        QList<QList<int>> result;
        for (const FlowRow::Row& row : rows)
            result << row.indices;
        return result;
    };
    const QSizeF chip(90, 26);
    // The spacing is 6, so two chips need 90 + 6 + 90 = 186 pixels: they fit in 186 and wrap at
    // 185. An item wider than the row gets a row to itself, and the heights then add up to 26 + 30
    // + 26 plus two gaps of 6, or 94. A given width is returned as it is, even with no items or
    // with one that sticks out; without a width the row is as wide as its content, 3 * 90 + 2 * 6
    // = 282.
    const struct {
        const char* name;
        QList<QSizeF> sizes;
        std::optional<qreal> width;
        QList<QList<int>> rows;
        QSizeF size;
    } cases[] = {
        {"two fit, third wraps", {chip, chip, chip}, 200, {{0, 1}, {2}}, {200, 26 + 6 + 26}},
        {"exact fit stays", {chip, chip}, 186, {{0, 1}}, {186, 26}},
        {"one over wraps", {chip, chip}, 185, {{0}, {1}}, {185, 58}},
        {"too wide alone", {chip, QSizeF(300, 30), chip}, 200, {{0}, {1}, {2}}, {200, 26 + 30 + 26 + 12}},
        {"no width, one row", {chip, chip, chip}, std::nullopt, {{0, 1, 2}}, {282, 26}},
        {"tallest sets the row", {chip, QSizeF(40, 40)}, 200, {{0, 1}}, {200, 40}},
        {"no items", {}, std::nullopt, {}, {0, 0}},
        {"no items, proposed width", {}, 200, {}, {200, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<FlowRow::Row> rows = FlowRow::arrange(c.sizes, c.width, 6);
        EXPECT_EQ(indices(rows), c.rows);
        EXPECT_EQ(FlowRow::size(rows, c.width, 6), c.size);
    }
}

TEST_F(ControlsTest, FlowRowPlacesChipsTopLeftRowByRow)
{
    QWidget box;
    auto* flow = new FlowRow(&box);
    QList<QWidget*> chips;
    for (int i = 0; i < 3; ++i) {
        chips << new QWidget;
        // The middle chip is taller, so it sets the height of the first row: the third chip starts
        // at 30 + 6 = 36 and not at 32.
        chips.back()->setFixedSize(90, i == 1 ? 30 : 26);
        flow->addWidget(chips.back());
    }
    box.resize(200, flow->heightForWidth(200));
    WidgetShots::grab(&box, QStringLiteral("flow-row"));
    EXPECT_EQ(chips.at(0)->geometry(), QRect(0, 0, 90, 26));
    EXPECT_EQ(chips.at(1)->geometry(), QRect(96, 0, 90, 30));
    EXPECT_EQ(chips.at(2)->geometry(), QRect(0, 36, 90, 26));
    EXPECT_EQ(flow->heightForWidth(200), 30 + 6 + 26);
    // A hidden item takes no place.
    chips.at(1)->hide();
    // Lays the items out at once instead of waiting for the event loop. The third chip moves up to
    // 90 + 6 = 96, the place of the hidden one.
    flow->activate();
    EXPECT_EQ(chips.at(2)->geometry().topLeft(), QPoint(96, 0));
}
