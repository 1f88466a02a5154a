/*
 * Checks the temperature, power, load and disk rows, first through the static functions that turn
 * readings into text, colour or a fill fraction, then through real widgets. A widget test usually
 * fixes its readings first, builds the row inside a holder, grabs it so that layout and painting
 * have happened, and then compares texts, colours and pixel positions. The rows share the
 * fixture's watches and lid-closed log, so user counts and new log entries can be followed from
 * outside. The later tests also count paint and layout events, which guards against needless work
 * when a value changes only slightly.
 */
#include "ReadingsTest.h"
#include "support/EventCounter.h"

#include "graphs/SparkRow.h"
#include "model/Fmt.h"
#include "model/L.h"
#include "ui/MIcon.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"
#include "views/ClosedThermalRow.h"
#include "views/InfoLayout.h"
#include "views/ProgressBar.h"

#include "support/EventCounter.h"
#include "views/SystemInfoRows.h"
#include "views/ThermalRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <limits>

namespace {

// Builds the rows on the watches, samples and log held by the base fixture. A test changes those
// first and then looks at what the row made of them.
class InfoRowsTest : public ReadingsTest {
protected:
    // The pointer argument is never read. Its type alone picks the overload, which lets shown()
    // build either row from the variable it has to fill.
    ThermalRow* makeRow(ThermalRow*) { return new ThermalRow(*m_thermal, *m_samples, *m_closedLog); }
    SystemInfoRows* makeRow(SystemInfoRows*) { return new SystemInfoRows(*m_info); }

    // The rows in a column as the running screen holds them, shown at its width.
    template <typename Row> std::unique_ptr<QWidget> shown(Row*& row, const QString& name)
    {
        // The caller must keep the returned holder for as long as it uses the row. The row becomes
        // a child of the holder and is deleted with it.
        auto holder = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(holder.get());
        // Without this the style's default margins would shift the row and take width from it, and
        // it would no longer get the full 516 pixels.
        column->setContentsMargins(0, 0, 0, 0);
        // The old pointer value only selects the overload; the new row then replaces it in the
        // caller's variable.
        row = makeRow(row);
        column->addWidget(row);
        // The grab comes after the row is in its column, so sizes and positions read later are
        // those of a finished layout.
        WidgetShots::grab(holder.get(), name, 516);
        return holder;
    }
};

// The text expected wherever a reading is missing or can't be shown as a number.
const QString dash = QStringLiteral("—");

} // namespace

// Halves round away from zero: 47.5 gives 48 and -0.5 gives -1. A finite value can still be
// unknown, as 1e300 is far too large for a whole number of degrees.
TEST(ThermalFormat, TemperaturesAreWholeDegreesAndOddValuesShowAsUnknown)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QList<std::pair<std::optional<double>, QString>> cases{
        {std::nullopt, dash},
        {47.5, QStringLiteral("48℃")},
        {84.5, QStringLiteral("85℃")},
        {-0.5, QStringLiteral("-1℃")},
        {0.0, QStringLiteral("0℃")},
        {nan, dash},
        {inf, dash},
        {-inf, dash},
        {1e300, dash},
    };
    // The -999 only marks the missing value in a failure message; it is no input to temp().
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ThermalRow::temp(value), text) << (value ? *value : -999);
}

// Text and colour may seem to disagree near a limit. 84.5 is written as 85℃ but stays in the ink
// colour, because the limits 85 and 95 are compared with the raw reading. Both limits belong to
// the higher level.
TEST(ThermalFormat, ChipColourFollowsTheUnroundedReading)
{
    EXPECT_EQ(ThermalRow::chipColor(84.5), Theme::ink());
    EXPECT_EQ(ThermalRow::chipColor(85.0), Theme::pause());
    EXPECT_EQ(ThermalRow::chipColor(94.9), Theme::pause());
    EXPECT_EQ(ThermalRow::chipColor(95.0), Theme::stop());
    // A missing reading and NaN take the normal colour, so an unknown temperature never looks like
    // a warning.
    EXPECT_EQ(ThermalRow::chipColor(std::nullopt), Theme::ink());
    EXPECT_EQ(ThermalRow::chipColor(std::numeric_limits<double>::quiet_NaN()), Theme::ink());
}

// The order of the checks matters, since several fields can be set at once. In the first case 30
// minutes are given but the battery isn't charging, so the adapter text wins over the time.
TEST(SystemFormat, PowerStateFollowsTheFirstMatchingRow)
{
    struct Case {
        PowerInfo power;
        QString text;
    };
    // Minutes become seconds before they are formatted: 45 gives Fmt::jp(2700) and 90 gives
    // Fmt::jp(5400). The largest int must be widened to 64 bits before it is multiplied by 60, or
    // it would overflow. A negative time counts as zero. The charging flag has no effect when the
    // first field is false.
    const QList<Case> cases{
        {{true, 80, false, 30, false}, L(QStringLiteral("電源アダプタ"))},
        {{true, 80, true, std::nullopt, false}, L(QStringLiteral("充電中"))},
        {{true, 80, true, 45, false}, L(QStringLiteral("満充電まで %@"), Fmt::jp(2700))},
        {{false, 50, false, std::nullopt, true}, L(QStringLiteral("残りを計算中…"))},
        {{false, 50, true, std::nullopt, false}, L(QStringLiteral("バッテリー駆動"))},
        {{false, 50, false, 90, false}, L(QStringLiteral("残り %@"), Fmt::jp(5400))},
        {{false, 50, false, std::numeric_limits<int>::max(), false},
         L(QStringLiteral("残り %@"), Fmt::jp(qint64(std::numeric_limits<int>::max()) * 60))},
        {{false, 50, false, -5, false}, L(QStringLiteral("残り %@"), Fmt::jp(0))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemInfoRows::state(c.power), c.text) << c.text.toStdString();
}

// Units step by 1000, not 1024, and trailing zeros are dropped. Rounding can reach the next whole
// number: 19,999,999,999 is written as 20 GB. A negative count keeps its sign and is scaled by its
// size, so -2000 gives -2 KB.
TEST(SystemFormat, ByteCountsUseDecimalUnits)
{
    const QList<std::pair<qint64, QString>> cases{
        {0, L(QStringLiteral("%@ バイト"), QStringLiteral("0"))},
        {512, L(QStringLiteral("%@ バイト"), QStringLiteral("512"))},
        {1000, QStringLiteral("1 KB")},
        {1'500'000, QStringLiteral("1.5 MB")},
        {5'000'000'000, QStringLiteral("5 GB")},
        {19'999'999'999, QStringLiteral("20 GB")},
        {1'234'567'890'123, QStringLiteral("1.23 TB")},
        {-2000, QStringLiteral("-2 KB")},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(SystemInfoRows::bytes(n), text) << n;
    // The extremes still give a text.
    EXPECT_TRUE(SystemInfoRows::bytes(std::numeric_limits<qint64>::max()).endsWith(QStringLiteral(" EB")));
    // The smallest qint64 has no positive counterpart in the same type, so simply negating it to
    // find its size would overflow.
    EXPECT_TRUE(SystemInfoRows::bytes(std::numeric_limits<qint64>::min()).startsWith(QLatin1Char('-')));
}

// A rate loses its fraction before it goes through bytes(), so both share their units and
// rounding. A percentage is rounded instead: 12.5 gives 13%.
TEST(SystemFormat, RatesAreTruncatedAndOddRatesShowAsUnknown)
{
    EXPECT_EQ(SystemInfoRows::rate(512.9), SystemInfoRows::bytes(512) + QStringLiteral("/s"));
    // Truncation goes toward zero. Rounding down would turn -0.9 into -1 and show a negative rate.
    EXPECT_EQ(SystemInfoRows::rate(-0.9), SystemInfoRows::bytes(0) + QStringLiteral("/s"));
    EXPECT_EQ(SystemInfoRows::rate(2'500'000), QStringLiteral("2.5 MB/s"));
    // 1e30 and -1e30 are finite but don't fit in a qint64, and converting them would be undefined
    // behaviour. They have to be caught before the cast, like NaN and the infinities.
    for (double odd : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e30, -1e30})
        EXPECT_EQ(SystemInfoRows::rate(odd), dash) << odd;
    EXPECT_EQ(SystemInfoRows::percent(12.5), QStringLiteral("13%"));
    EXPECT_EQ(SystemInfoRows::percent(std::nullopt), dash);
    EXPECT_EQ(SystemInfoRows::percent(std::numeric_limits<double>::quiet_NaN()), dash);
    EXPECT_EQ(SystemInfoRows::percent(1e300), dash);
}

// Values outside 0 to 1 go to the nearer end, the infinities too. NaN has no nearer end and counts
// as full, so the result is a usable fraction for all of these inputs.
TEST(ProgressFill, ValueIsClampedAndNotANumberFills)
{
    const QList<std::pair<double, double>> cases{
        {-0.2, 0},
        {0, 0},
        {0.25, 0.25},
        {1.7, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},
        {std::numeric_limits<double>::infinity(), 1},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& [value, fraction] : cases)
        EXPECT_EQ(ProgressBar::fraction(value), fraction) << value;
}

// The fill is the clamped fraction times the width the bar was given: 0.25 of 400 is 100 pixels.
// After set() the new width can be read at once, before the bar is painted again.
TEST_F(InfoRowsTest, ProgressBarFillsItsShareOfTheOfferedWidth)
{
    ProgressBar bar(0.25, Theme::run());
    WidgetShots::grab(&bar, QStringLiteral("progress-quarter"), 400);
    EXPECT_EQ(bar.height(), 6);
    EXPECT_EQ(bar.fillWidth(), 100);
    bar.set(-0.2, Theme::pause());
    EXPECT_EQ(bar.fillWidth(), 0);
    WidgetShots::grab(&bar, QStringLiteral("progress-empty"), 400);
    bar.set(1.7, Theme::pause());
    EXPECT_EQ(bar.fillWidth(), 400);
    EXPECT_EQ(bar.color(), Theme::pause());
    WidgetShots::grab(&bar, QStringLiteral("progress-full"), 400);
}

// A slowly moving value would otherwise cost a paint at each step. The bar may skip paints, but it
// must still remember the exact value, or small steps would never add up to a visible move.
TEST_F(InfoRowsTest, ProgressBarRepaintsOnlyWhenItsFillMovesAQuarterPixel)
{
    ProgressBar bar(0.5, Theme::run());
    WidgetShots::grab(&bar, QStringLiteral("progress-half"), 400);
    // Counting starts after the grab, so the first paint of the bar isn't included.
    const EventCounter paints(&bar, QEvent::Paint);
    // Ten steps of 0.08 pixels: three quarter-pixel marks are crossed, and no step is lost.
    double value = 0.5;
    // The fill goes from 200 to 200.8 pixels. Settling inside the loop gives each step its own
    // chance to paint; without it Qt could merge several updates into one paint and hide a bar
    // that repaints too often.
    for (int step = 0; step < 10; ++step) {
        value += 0.0002;
        bar.set(value, Theme::run());
        WidgetShots::settle();
    }
    // The range leaves room for how the distance is measured. Counted from the last painted width,
    // only steps 4 and 8 move far enough; counted by fixed marks there are three. A paint for each
    // step would give ten and fail.
    EXPECT_GE(paints.total(), 2);
    EXPECT_LE(paints.total(), 4);
    // The width follows the last value set, not the last one painted.
    EXPECT_DOUBLE_EQ(bar.fillWidth(), 400 * value);
    // The value is unchanged here, so only the colour can cause the extra paint. Both limits below
    // are the earlier ones raised by one.
    bar.set(value, Theme::pause());
    WidgetShots::settle();
    EXPECT_EQ(bar.color(), Theme::pause());
    // A new colour repaints at once.
    EXPECT_LE(paints.total(), 5);
    EXPECT_GE(paints.total(), 3);
}

// One reading is a half, one has a fraction and one is missing, so rounding, raw-value colouring
// and the unknown text are all seen on a real row.
TEST_F(InfoRowsTest, TemperatureLineShowsTheReadingsOnTheValueColumn)
{
    fixTemperatures({84.5, 41.2, std::nullopt});
    ThermalRow* row = nullptr;
    auto holder = shown(row, QStringLiteral("thermal-row"));
    EXPECT_EQ(row->chip()->value(), QStringLiteral("85℃"));
    EXPECT_EQ(row->chip()->color(), Theme::ink());
    EXPECT_EQ(row->ssd()->value(), QStringLiteral("41℃"));
    EXPECT_EQ(row->battery()->value(), dash);
    EXPECT_EQ(row->line()->icon()->name(), QStringLiteral("device_thermostat"));
    EXPECT_EQ(row->line()->title()->text(), L(QStringLiteral("温度")));
    EXPECT_EQ(row->line()->label()->width(), InfoLayout::labelWidth);
    // The chip may sit inside nested widgets, so its corner is mapped to the row before it is
    // compared with the label width.
    EXPECT_EQ(row->chip()->mapTo(row, QPoint()).x(), InfoLayout::labelWidth);
    // QRect::right() is the last column inside the rectangle, one less than x plus width. The
    // extra -1 therefore makes this the true gap between the two items.
    EXPECT_EQ(row->ssd()->x() - row->chip()->geometry().right() - 1, 16);
    EXPECT_GE(row->line()->height(), 22);
    // No samples and no lid-closed stretch: the chart and the summary take no room.
    EXPECT_FALSE(row->spark()->isVisible());
    EXPECT_FALSE(row->closed()->isVisible());
    // Equal heights also show that the hidden parts leave no spacing behind.
    EXPECT_EQ(row->height(), row->line()->height());
}

// The colour has to reach both the item and the label that draws its value. The reading is fixed
// before each new row is made, so the row starts with it.
TEST_F(InfoRowsTest, ChipValueTakesTheColourOfItsLevel)
{
    const QList<std::pair<std::optional<double>, ColorPair>> cases{
        {95.0, Theme::stop()}, {85.0, Theme::pause()}, {std::nullopt, Theme::ink()}};
    for (const auto& [chip, colour] : cases) {
        fixTemperatures({chip, 40, 30});
        ThermalRow* row = nullptr;
        auto holder = shown(row, QStringLiteral("thermal-level"));
        EXPECT_EQ(row->chip()->color(), colour);
        EXPECT_EQ(row->chip()->valueLabel()->color(), colour);
    }
}

// A watch counts the rows that use it. Showing a row adds one user, and hiding or deleting it
// takes that one away, so the count must return to zero whichever way the row leaves the screen.
TEST_F(InfoRowsTest, RowsUseTheirWatchOnlyWhileOnScreen)
{
    {
        ThermalRow* thermal = nullptr;
        SystemInfoRows* system = nullptr;
        auto first = shown(thermal, QStringLiteral("thermal-users"));
        auto second = shown(system, QStringLiteral("system-users"));
        EXPECT_EQ(m_thermal->users(), 1);
        EXPECT_EQ(m_info->users(), 1);
        thermal->hide();
        system->hide();
        EXPECT_EQ(m_thermal->users(), 0);
        EXPECT_EQ(m_info->users(), 0);
        thermal->show();
        system->show();
        EXPECT_EQ(m_thermal->users(), 1);
        EXPECT_EQ(m_info->users(), 1);
        // A hidden window hides its rows, which let go of their watches once, not twice.
        first->hide();
        second->hide();
        EXPECT_EQ(m_thermal->users(), 0);
        // The rows were hidden only through their windows, so showing the windows brings them back
        // and they are counted again.
        first->show();
        second->show();
        EXPECT_EQ(m_thermal->users(), 1);
    }
    // The block ended with both rows still on screen, so here their deletion had to release the
    // watches.
    EXPECT_EQ(m_thermal->users(), 0);
    EXPECT_EQ(m_info->users(), 0);
    // Never shown: never counted.
    {
        // Deleting a row that never took the watch must not release it either, or the count would
        // fall below the real number of users.
        ThermalRow row(*m_thermal, *m_samples, *m_closedLog);
    }
    EXPECT_EQ(m_thermal->users(), 0);
}

// On battery, 10 and below is the stop colour, 11 to 20 the pause colour, and 21 keeps the normal
// one. On the adapter even 5 percent stays normal.
TEST_F(InfoRowsTest, BatteryPercentIsColouredOnBatteryOnly)
{
    struct Case {
        PowerSnapshot power;
        ColorPair colour;
    };
    const QList<Case> cases{
        {onBattery(10), Theme::stop()}, {onBattery(11), Theme::pause()}, {onBattery(20), Theme::pause()},
        {onBattery(21), Theme::ink()},  {onAdapter(5), Theme::ink()},    {onBattery(0), Theme::stop()},
    };
    for (const Case& c : cases) {
        m_power.setSnapshot(c.power);
        SystemInfoRows* rows = nullptr;
        auto holder = shown(rows, QStringLiteral("system-battery"));
        EXPECT_TRUE(rows->battery()->isVisible());
        EXPECT_FALSE(rows->adapter()->isVisible());
        EXPECT_EQ(rows->battery()->color(), c.colour) << rows->battery()->value().toStdString();
        EXPECT_EQ(rows->powerLine()->icon()->name(), QStringLiteral("battery_full"));
        EXPECT_EQ(rows->powerState()->color(), Theme::sub());
    }
}

// The same row has two layouts: battery with percentage and state, or the adapter alone. Changing
// the power source must switch between them in a row that already exists.
TEST_F(InfoRowsTest, PowerLineFollowsTheBatteryAndItsCharging)
{
    PowerSourceInfo battery = FakePowerSource::battery(45, 100);
    battery.isCharging = true;
    // These are minutes. The 45 minutes become the 2700 seconds expected below; the 45 percent
    // comes from the charge of 45 out of 100.
    battery.timeToFull = 45;
    m_power.setSnapshot({QStringLiteral("AC Power"), {battery}});
    SystemInfoRows* rows = nullptr;
    auto holder = shown(rows, QStringLiteral("system-charging"));
    EXPECT_EQ(rows->powerLine()->icon()->name(), QStringLiteral("battery_charging_full"));
    EXPECT_EQ(rows->battery()->value(), QStringLiteral("45%"));
    EXPECT_EQ(rows->powerState()->value(), L(QStringLiteral("満充電まで %@"), Fmt::jp(2700)));

    // Without a battery: the adapter alone, as soon as the watch reads again.
    m_power.setSnapshot({QStringLiteral("AC Power"), {}});
    // Hiding gives up the watch and showing takes it again, which brings the new reading without
    // waiting for its next regular one.
    rows->hide();
    rows->show();
    ASSERT_TRUE(rows->adapter()->isVisible());
    WidgetShots::grab(holder.get(), QStringLiteral("system-no-battery"), 516);
    EXPECT_EQ(rows->powerLine()->icon()->name(), QStringLiteral("power"));
    EXPECT_EQ(rows->adapter()->value(), L(QStringLiteral("電源アダプタ")));
    // The adapter item is made without a name, so this pointer is null and mustn't be used
    // unchecked.
    EXPECT_FALSE(rows->adapter()->nameLabel());
    EXPECT_FALSE(rows->battery()->isVisible());
    EXPECT_FALSE(rows->powerState()->isVisible());
}

// Free space below 5,000,000,000 bytes is the stop level, below 20,000,000,000 the pause level,
// and from there on normal. The raw count decides, so 19,999,999,999 reads as 20 GB and still has
// the pause colour. A negative count falls in the lowest level, while a missing one keeps the
// normal colour.
TEST_F(InfoRowsTest, MemoryAndDiskTakeTheColourOfTheirLevel)
{
    struct Case {
        std::optional<int> memory;
        std::optional<qint64> disk;
        ColorPair memoryColour;
        ColorPair diskColour;
    };
    const QList<Case> cases{
        {1, 4'999'999'999, Theme::ink(), Theme::stop()},
        {2, 5'000'000'000, Theme::pause(), Theme::pause()},
        {4, 19'999'999'999, Theme::stop(), Theme::pause()},
        {std::nullopt, 20'000'000'000, Theme::ink(), Theme::ink()},
        {std::nullopt, std::nullopt, Theme::ink(), Theme::ink()},
        {1, -5, Theme::ink(), Theme::stop()},
        {1, std::numeric_limits<qint64>::max(), Theme::ink(), Theme::ink()},
    };
    for (const Case& c : cases) {
        fixInfo(c.memory, c.disk);
        SystemInfoRows* rows = nullptr;
        auto holder = shown(rows, QStringLiteral("system-levels"));
        EXPECT_EQ(rows->memory()->color(), c.memoryColour);
        EXPECT_EQ(rows->disk()->color(), c.diskColour);
        EXPECT_EQ(rows->disk()->value(), c.disk ? SystemInfoRows::bytes(*c.disk) : dash);
        // fromNumber() gives an optional that is used here without a check, so the table may only
        // hold memory numbers it knows.
        EXPECT_EQ(rows->memory()->value(), c.memory ? MemoryLevels::label(*MemoryLevels::fromNumber(*c.memory)) : dash);
        // No activity reading yet.
        EXPECT_EQ(rows->cpu()->value(), dash);
        EXPECT_EQ(rows->net()->value(), dash);
    }
}

// The three lines are laid out separately, so a shared label width is what makes their values
// start in one column. The gap of 6 is the one also used above the lid-closed summary.
TEST_F(InfoRowsTest, SystemLinesShareTheLabelColumn)
{
    SystemInfoRows* rows = nullptr;
    auto holder = shown(rows, QStringLiteral("system-rows"));
    const QList<InfoLine*> lines{rows->powerLine(), rows->loadLine(), rows->diskLine()};
    const QStringList titles{L(QStringLiteral("電源")), L(QStringLiteral("負荷")), L(QStringLiteral("ディスク"))};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i]->title()->text(), titles[i]);
        EXPECT_EQ(lines[i]->label()->width(), InfoLayout::labelWidth);
        if (i > 0) {
            EXPECT_EQ(lines[i]->y() - lines[i - 1]->geometry().bottom() - 1, 6);
        }
    }
    EXPECT_EQ(rows->loadLine()->icon()->name(), QStringLiteral("speed"));
    EXPECT_EQ(rows->diskLine()->icon()->name(), QStringLiteral("hard_drive"));
    EXPECT_EQ(rows->cpu()->nameLabel()->text(), QStringLiteral("CPU"));
    EXPECT_EQ(rows->cpu()->mapTo(rows, QPoint()).x(), InfoLayout::labelWidth);
    EXPECT_EQ(rows->disk()->mapTo(rows, QPoint()).x(), InfoLayout::labelWidth);
}

// A new reading of the same size repaints its item without laying the window out again; a longer
// one still gets its room and moves the items after it.
TEST_F(InfoRowsTest, AReadingOfTheSameSizeAsksForNoLayout)
{
    SystemInfoRows* rows = nullptr;
    auto holder = shown(rows, QStringLiteral("system-same-size"));
    InfoItem* cpu = rows->cpu();
    // The value is set directly on the item, past the watch, so the test decides exactly when it
    // changes.
    cpu->setValue(QStringLiteral("12%"), Theme::ink());
    WidgetShots::settle();
    const QSize before = cpu->size();
    // Both counters start after the first value has settled; its own layout and paint would
    // otherwise be counted. They watch the holder and can be asked about single widgets inside it.
    const EventCounter requests(holder.get(), QEvent::LayoutRequest);
    const EventCounter paints(holder.get(), QEvent::Paint);
    cpu->setValue(QStringLiteral("21%"), Theme::ink()); // the same glyphs: the same width
    WidgetShots::settle();
    EXPECT_EQ(cpu->value(), QStringLiteral("21%"));
    EXPECT_EQ(cpu->size(), before);
    // The list names its element type because the three pointers have different types and none
    // could be deduced.
    for (const QWidget* outer : std::initializer_list<const QWidget*>{holder.get(), rows, rows->loadLine()})
        EXPECT_EQ(requests.of(outer), 0) << outer->metaObject()->className();
    EXPECT_GE(paints.of(cpu->valueLabel()), 1);
    // The neighbour isn't painted again, so the update stays within the changed item.
    EXPECT_EQ(paints.of(rows->memory()->valueLabel()), 0);

    cpu->setValue(QStringLiteral("12345678%"), Theme::ink());
    WidgetShots::settle();
    EXPECT_GT(cpu->width(), before.width());
    EXPECT_GE(cpu->valueLabel()->width(), cpu->valueLabel()->sizeHint().width());
    // The CPU item grew, and the next one moved along with it: the gap between them is still 16
    // pixels.
    EXPECT_EQ(rows->memory()->x() - cpu->geometry().right() - 1, 16);
    // Set while hidden, a value has its room once shown.
    rows->net()->hide();
    rows->net()->setValue(QStringLiteral("123456789 GB/s"), Theme::ink());
    rows->net()->show();
    WidgetShots::settle();
    EXPECT_GE(rows->net()->valueLabel()->width(), rows->net()->valueLabel()->sizeHint().width());
    // A larger font of its value gives the item its room too, also to one hidden since it was made.
    QWidget line;
    auto* row = new QHBoxLayout(&line);
    auto* shownItem = new InfoItem(QStringLiteral("CPU"), QStringLiteral("12%"));
    auto* hiddenItem = new InfoItem(QStringLiteral("CPU"), QStringLiteral("12%"));
    row->addWidget(shownItem);
    row->addWidget(hiddenItem);
    // Hidden before the window is first shown, so this item hasn't been laid out when its font
    // changes.
    hiddenItem->hide();
    WidgetShots::grab(&line, QStringLiteral("info-item-font"), 516);
    for (InfoItem* item : {shownItem, hiddenItem}) {
        item->valueLabel()->setFont(UIType::clock());
        // This does nothing for the item already on screen; for the other it is the first time it
        // is shown.
        item->show();
        WidgetShots::settle();
        EXPECT_GE(item->valueLabel()->height(), item->valueLabel()->sizeHint().height()) << (item == hiddenItem);
        EXPECT_GE(item->valueLabel()->width(), item->valueLabel()->sizeHint().width()) << (item == hiddenItem);
    }
}

// The summary has nothing to say before the lid has been closed and opened once, so it hides
// itself. When a stretch ends, the row already on screen must fill in and appear without being
// built again.
TEST_F(InfoRowsTest, StandaloneSummaryIsEmptyUntilALidClosedStretchEnds)
{
    fixTemperatures({96, 45, 33});
    ClosedThermalRow* row = nullptr;
    auto holder = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(holder.get());
    // The second argument asks for a label of its own, for use without a temperature line above
    // it.
    row = new ClosedThermalRow(*m_closedLog, true);
    column->addWidget(row);
    WidgetShots::grab(holder.get(), QStringLiteral("closed-standalone-empty"), 516);
    EXPECT_FALSE(row->isVisible());
    EXPECT_FALSE(row->label()->isVisible());

    closeLidFor(150);
    // The entry has to be in the log before the grab, or the picture and all checks below would be
    // about an empty summary.
    ASSERT_TRUE(m_closedLog->last());
    WidgetShots::grab(holder.get(), QStringLiteral("closed-standalone"), 516);
    ASSERT_TRUE(row->isVisible());
    EXPECT_EQ(row->heading()->text(), L(QStringLiteral("閉じていた%@の最高"), Fmt::jp(150)));
    EXPECT_EQ(row->heading()->mapTo(row, QPoint()).x(), InfoLayout::labelWidth);
    EXPECT_GE(row->heading()->height(), 22);
    EXPECT_EQ(row->chip()->value(), QStringLiteral("96℃"));
    EXPECT_EQ(row->chip()->color(), Theme::stop());
    EXPECT_EQ(row->ssd()->color(), Theme::ink());
    EXPECT_EQ(row->battery()->value(), QStringLiteral("33℃"));
    ASSERT_TRUE(row->label());
    EXPECT_EQ(row->label()->pos(), QPoint(0, 0));
    EXPECT_GE(row->label()->height(), 22);
    EXPECT_EQ(row->label()->findChild<MIcon*>()->name(), QStringLiteral("device_thermostat"));
    // The mapped point lies just below the last row of pixels, so the gap of 2 needs no correction
    // by one here.
    const int headingBottom = row->heading()->mapTo(row, QPoint(0, row->heading()->height())).y();
    EXPECT_EQ(row->chip()->mapTo(row, QPoint()).y() - headingBottom, 2);
}

// The row is shown before the lid closes, so the summary has to appear in a column that is already
// laid out. The label pointer is null here, as the temperature line above already carries the
// label.
TEST_F(InfoRowsTest, SummaryUnderTheTemperatureLineHasNoLabelOfItsOwn)
{
    fixTemperatures({60, 40, 30});
    ThermalRow* row = nullptr;
    auto holder = shown(row, QStringLiteral("thermal-with-closed"));
    closeLidFor(3600);
    WidgetShots::grab(holder.get(), QStringLiteral("thermal-with-closed"), 516);
    ClosedThermalRow* closed = row->closed();
    ASSERT_TRUE(closed->isVisible());
    EXPECT_FALSE(closed->label());
    EXPECT_EQ(closed->heading()->text(), L(QStringLiteral("閉じていた%@の最高"), Fmt::jp(3600)));
    EXPECT_EQ(closed->heading()->mapTo(row, QPoint()).x(), InfoLayout::labelWidth);
    EXPECT_EQ(closed->y() - row->line()->geometry().bottom() - 1, 6);
}
