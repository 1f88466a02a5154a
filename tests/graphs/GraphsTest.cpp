#include "support/TestEnv.h"
#include "ui/WidgetShots.h"

#include "graphs/ChipLine.h"
#include "graphs/GraphHost.h"
#include "graphs/GraphWindows.h"
#include "graphs/SparkChart.h"
#include "graphs/SparkRow.h"
#include "model/L.h"
#include "model/Settings.h"
#include "services/SampleRecorder.h"
#include "services/SampleStore.h"
#include "ui/Layout.h"
#include "ui/TextLabel.h"
#include "ui/ToolTip.h"

#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>

#include <atomic>
#include <limits>

namespace {

Sample at(qint64 second, std::optional<double> chip)
{
    Sample s;
    s.t = QDateTime::fromSecsSinceEpoch(1'700'000'000 + second, QTimeZone::utc());
    s.chip = chip;
    return s;
}

// The shared recorder is the test's: its chip reading is the test's, read whenever a tick asks.
class GraphsTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        MaterialSymbols::registerFont();
        AppearanceState::shared().setAppearance(Appearance::light);
        SampleRecorder::Options options;
        options.readAll = [this] {
            const double chip = m_chip.load();
            return std::isnan(chip) ? QList<TemperatureValue>{}
                                    : QList<TemperatureValue>{{QStringLiteral("k10temp tdie"), chip}};
        };
        options.power = [] { return PowerInfo(); };
        options.counters = [] { return std::optional<ActivitySampler::Counts>(); };
        options.clock = [this] { return m_time; };
        m_recorder = std::make_unique<SampleRecorder>(options);
        SampleRecorder::setShared(m_recorder.get());
    }
    void TearDown() override
    {
        SampleRecorder::setShared(nullptr);
        m_recorder.reset();
        TempHomeTest::TearDown();
    }

    // One sample a minute, with this chip temperature (NaN: none could be read).
    void record(double chip)
    {
        m_chip = chip;
        const qsizetype before = m_recorder->samples().size();
        m_recorder->tick(m_time, false, Settings());
        ASSERT_TRUE(TestEnv::waitUntil([&] { return m_recorder->samples().size() > before; }));
        m_time = m_time.addSecs(60);
    }

    QDateTime m_time = QDateTime(QDate(2024, 5, 10), QTime(12, 0));
    std::atomic<double> m_chip = 50;
    std::unique_ptr<SampleRecorder> m_recorder;
};

} // namespace

TEST(ChipLineDomain, RangeKeepsHeadroomInStepsOfTen)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        QList<std::optional<double>> chips;
        ChipLine::Domain domain;
    };
    const QList<Case> cases{
        {{}, {30, 80}},         {{std::nullopt}, {30, 80}}, {{nan}, {30, 80}},
        {{62, 64.9}, {30, 70}}, {{66}, {30, 80}},           {{25, 50}, {20, 70}},
        {{118}, {30, 120}},     {{1e300}, {30, 120}},       {{-1e300, 40}, {-1000, 70}},
    };
    for (const Case& c : cases) {
        QList<Sample> samples;
        for (const auto& chip : c.chips)
            samples << at(samples.size() * 60, chip);
        EXPECT_EQ(ChipLine::sparkDomain(samples), c.domain) << c.domain.low << " " << c.domain.high;
    }
}

TEST(ChipLineDomain, LineRunsFromTheFirstToTheLastSampleAndBreaksWhereChipIsMissing)
{
    const QRectF plot(0, 14, 300, 40);
    const ChipLine::Domain domain{30, 70};
    const QList<QList<QPointF>> two = ChipLine::polylines({at(0, 30), at(60, 70)}, plot, domain, 4);
    EXPECT_EQ(two, (QList<QList<QPointF>>{{QPointF(0, 54), QPointF(296, 14)}}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QList<Sample> broken{at(0, 40), at(60, 50), at(120, std::nullopt), at(180, nan), at(240, 60), at(300, 1e300)};
    const QList<QList<QPointF>> lines = ChipLine::polylines(broken, plot, domain, 4);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 2);
    EXPECT_EQ(lines[1].size(), 2);
    // A reading beyond the range is drawn at its edge.
    EXPECT_EQ(lines[1][1], QPointF(296, 14));
    // Samples of one instant share the leading edge rather than dividing by zero.
    const QList<QList<QPointF>> instant = ChipLine::polylines({at(0, 40), at(0, 50)}, plot, domain, 4);
    ASSERT_EQ(instant.size(), 1);
    for (const QPointF& p : instant.first())
        EXPECT_EQ(p.x(), 0);
}

TEST_F(GraphsTest, SparkRowShowsOnlyWithMoreThanOneSampleAndAChipTemperature)
{
    int opened = 0;
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    auto* row = new SparkRow([&] { ++opened; });
    column->addWidget(row);
    WidgetShots::grab(&holder, QStringLiteral("spark-none"), 516);
    EXPECT_FALSE(row->isVisible());

    m_recorder->begin(QUuid::createUuid());
    record(std::numeric_limits<double>::quiet_NaN());
    record(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(row->isVisible()) << "no chip temperature";
    m_recorder->begin(QUuid::createUuid());
    record(48);
    EXPECT_FALSE(row->isVisible()) << "one sample";
    record(52.5);
    WidgetShots::grab(&holder, QStringLiteral("spark-two"), 516);
    ASSERT_TRUE(row->isVisible());
    SparkChart* chart = row->chart();
    EXPECT_EQ(chart->size(), QSize(300, 54));
    EXPECT_EQ(chart->mapTo(row, QPoint()).x(), Layout::infoLabelWidth);
    EXPECT_EQ(chart->samples().size(), 2);
    EXPECT_EQ(chart->toolTip(), ToolTip::plain(L(QStringLiteral("クリックすると、グラフを大きく表示します"))));
    EXPECT_EQ(chart->accessibleName(), L(QStringLiteral("温度のグラフを開く")));
    for (double chip : {55.0, 61.0, 58.0, 66.0})
        record(chip);
    WidgetShots::grab(&holder, QStringLiteral("spark-grown"), 516);
    EXPECT_EQ(chart->samples().size(), 6);

    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(opened, 1);
}

TEST_F(GraphsTest, OneWindowPerRunKeepsItsFirstTitleAndFollowsTheLiveRun)
{
    const QUuid id = QUuid::createUuid();
    m_recorder->begin(id);
    record(50);
    GraphWindows::show(id, QStringLiteral("動いている回"));
    const qsizetype windows = GraphWindows::count();
    QWidget* window = GraphWindows::makeWindow(id, QStringLiteral("05/10 12:00"));
    auto* host = window->findChild<GraphHost*>();
    ASSERT_TRUE(host);
    EXPECT_EQ(window->windowTitle(), L(QStringLiteral("グラフ")));
    EXPECT_EQ(host->title()->text(), QStringLiteral("動いている回"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->width(), GraphHost::contentWidth);
    // A single sample: the note instead of a chart.
    EXPECT_TRUE(host->emptyNote()->isVisible());
    EXPECT_FALSE(host->chart()->isVisible());

    record(58);
    record(63);
    WidgetShots::grab(window, QStringLiteral("graph-window-live"));
    EXPECT_EQ(host->samples().size(), 3);
    EXPECT_FALSE(host->emptyNote()->isVisible());
    EXPECT_TRUE(host->chart()->isVisible());

    // Closing hides it; showing again brings back the same window.
    window->close();
    EXPECT_FALSE(window->isVisible());
    GraphWindows::show(id, QStringLiteral("別の題"));
    EXPECT_EQ(GraphWindows::count(), windows);
    EXPECT_EQ(GraphWindows::makeWindow(id, QString()), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(host->title()->text(), QStringLiteral("動いている回"));
    window->close();
}

TEST_F(GraphsTest, WindowOfAnEarlierRunShowsItsStoredSamples)
{
    const QUuid earlier = QUuid::createUuid();
    SampleStore::save({at(0, 41), at(60, 47), at(120, 44)}, earlier);
    m_recorder->begin(QUuid::createUuid());
    GraphWindows::show(earlier, QStringLiteral("05/09 21:05"));
    QWidget* window = GraphWindows::makeWindow(earlier, QString());
    auto* host = window->findChild<GraphHost*>();
    WidgetShots::grab(window, QStringLiteral("graph-window-stored"));
    EXPECT_EQ(host->samples().size(), 3);
    EXPECT_TRUE(host->chart()->isVisible());
    window->close();

    const QUuid none = QUuid::createUuid();
    GraphWindows::show(none, QStringLiteral("記録なし"));
    auto* empty = GraphWindows::makeWindow(none, QString())->findChild<GraphHost*>();
    EXPECT_TRUE(empty->samples().isEmpty());
    EXPECT_TRUE(empty->emptyNote()->isVisible());
    GraphWindows::makeWindow(none, QString())->close();
}
