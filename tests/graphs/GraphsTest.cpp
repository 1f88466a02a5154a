/*
 * Checks the small temperature chart, the row that holds it, and the windows that show one run's
 * graph. The fixture gives the recorder its own readers and clock; record() sets a temperature,
 * ticks the recorder and waits until the sample has arrived, and the row and the open windows
 * follow from there. A window for the current run takes its samples from the recorder, one for
 * another run from the stored file. A run has to be started with begin() before record() is
 * called. Windows are kept by run id outside the fixture, so tests use fresh ids and close what
 * they open.
 */
#include "support/TestEnv.h"
#include "ui/WidgetShots.h"

#include "graphs/GraphData.h"
#include "graphs/GraphHost.h"
#include "graphs/GraphStyle.h"
#include "graphs/GraphView.h"
#include "graphs/GraphWindows.h"
#include "graphs/SparkChart.h"
#include "graphs/SparkRow.h"
#include "model/L.h"
#include "model/Settings.h"
#include "services/SampleRecorder.h"
#include "services/SampleStore.h"
#include "ui/Layout.h"
#include "ui/ScreenFit.h"
#include "ui/ScrollColumn.h"
#include "ui/TextLabel.h"
#include "ui/ToolTip.h"

#include <QScreen>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>

#include <atomic>
#include <limits>

namespace {

// Times are offsets in seconds from one fixed UTC instant, so they depend on neither the clock nor
// the local zone. Readings other than the chip's stay absent.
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
        // NaN stands for a machine without a readable sensor: the list is then empty, and the NaN
        // itself does not reach the recorder.
        options.readAll = [this] {
            const double chip = m_chip.load();
            return std::isnan(chip) ? QList<TemperatureValue>{}
                                    : QList<TemperatureValue>{{QStringLiteral("k10temp tdie"), chip}};
        };
        options.power = [] { return PowerInfo(); };
        options.counters = [] { return std::optional<ActivitySampler::Counts>(); };
        options.clock = [this] { return m_time; };
        m_recorder = std::make_unique<SampleRecorder>(options);
    }
    void TearDown() override
    {
        m_recorder.reset();
        TempHomeTest::TearDown();
    }

    // One sample a minute, with this chip temperature (NaN: none could be read).
    void record(double chip)
    {
        m_chip = chip;
        const qsizetype before = m_recorder->samples().size();
        m_recorder->tick({m_time, m_time.toMSecsSinceEpoch()}, false, Settings());
        // The sample may arrive after tick() has returned, so this waits for the list to grow. The
        // clock moves on afterwards, which puts samples 60 s apart. A failed ASSERT here leaves
        // record() but not the test that called it.
        ASSERT_TRUE(TestEnv::waitUntil([&] { return m_recorder->samples().size() > before; }));
        m_time = m_time.addSecs(60);
    }

    QDateTime m_time = QDateTime(QDate(2024, 5, 10), QTime(12, 0));
    // Atomic, because readAll loads it on whatever thread the recorder calls it from while the
    // test's thread stores it.
    std::atomic<double> m_chip = 50;
    std::unique_ptr<SampleRecorder> m_recorder;
};

} // namespace

TEST_F(GraphsTest, SparkChartShadesClosedStretchesAndMarksTheirHottestReading)
{
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        AppearanceState::shared().setAppearance(appearance);
        const QList<Sample> run = SampleRecorder::fakeSeries(QDateTime(QDate(2024, 5, 10), QTime(21, 30)));
        SparkChart chart;
        chart.setFocusPolicy(Qt::NoFocus); // no focus ring over the chart
        chart.setSamples(run);
        const QImage image =
            WidgetShots::grab(&chart, appearance == Appearance::dark ? QStringLiteral("spark-closed-dark")
                                                                     : QStringLiteral("spark-closed"));
        EXPECT_EQ(chart.size(), QSize(300, 54));
        EXPECT_EQ(chart.plotRect(), QRectF(0, 14, 300, 40));
        // Closed from sample 25 until sample 45; the hottest closed reading is 56.55 at sample 42.
        const QList<QRectF> spans = chart.spanRects();
        ASSERT_EQ(spans.size(), 1);
        const ChartScale scale = chart.scale();
        EXPECT_DOUBLE_EQ(spans[0].left(), scale.x(run[25].t));
        EXPECT_DOUBLE_EQ(spans[0].right(), scale.x(run[45].t));
        EXPECT_EQ(spans[0].top(), 14);
        EXPECT_EQ(spans[0].height(), 40);
        EXPECT_EQ(SparkChart::peak(run), 42);
        EXPECT_EQ(chart.peakLabel(), QStringLiteral("最高 57℃"));
        const QPointF dot = *chart.peakPoint();
        EXPECT_DOUBLE_EQ(dot.x(), scale.x(run[42].t));
        const QRectF label = chart.peakLabelRect();
        EXPECT_NEAR(label.center().x(), dot.x(), 0.5);
        // The label stands above the dot: up by the dot's radius, then by the gap.
        EXPECT_NEAR(label.bottom(), dot.y() - SparkChart::peakDiameter / 2 - SparkChart::labelGap, 0.01);
        EXPECT_TRUE(QRectF(chart.rect()).contains(label));
        // The time runs from the first sample at the left edge to the last 4 points short of the right.
        EXPECT_EQ(scale.x(run.first().t), 0);
        EXPECT_EQ(scale.x(run.last().t), 296);
        EXPECT_EQ(image.pixelColor(dot.toPoint()), GraphStyle::chip().now());
        // Both pixels are in row 50, near the plot's lower edge at 54, so they differ by their
        // place in time and not by their height. Sample 10 lies before the closed stretch.
        const QColor shaded = image.pixelColor(QPoint(int(spans[0].center().x()), 50));
        const QColor open = image.pixelColor(QPoint(int(scale.x(run[10].t)), 50));
        EXPECT_NE(shaded, open);
    }
    // The fixture sets the light appearance in SetUp() alone, so a test of another class that runs
    // next would otherwise still find the dark one.
    AppearanceState::shared().setAppearance(Appearance::light);
}

TEST_F(GraphsTest, SparkChartPeakCountsOnlyClosedReadingsAndTheEarlierOfEqualOnes)
{
    QList<Sample> samples{at(0, 70), at(60, 62.5), at(120, 62.5), at(180, 50), at(240, 80)};
    EXPECT_EQ(SparkChart::peak(samples), std::nullopt) << "never closed";
    samples[1].closed = samples[2].closed = samples[3].closed = true;
    // The open readings 70 and 80 are hotter but do not count. Among the closed 62.5, 62.5 and 50
    // the first of the equal two wins, and the label rounds it to 63.
    EXPECT_EQ(SparkChart::peak(samples), 1);
    SparkChart chart;
    chart.setSamples(samples);
    EXPECT_EQ(chart.peakLabel(), QStringLiteral("最高 63℃"));
    // Sample 2 is closed, so an infinity that was compared as a number would win here.
    samples[2].chip = std::numeric_limits<double>::infinity();
    EXPECT_EQ(SparkChart::peak(samples), 1) << "a reading that is no number";
    // Values below 65 end the range at 70; a long gap breaks the line.
    chart.setSamples({at(0, 40), at(60, std::nullopt), at(120, 60)});
    EXPECT_EQ(chart.strokes().size(), 1) << "a missing reading does not break the line";
    chart.setSamples({at(0, 40), at(60, 50), at(120, 60), at(900, 61), at(960, 62)});
    // Row 14 is the plot's top, so 70 is the upper end although the hottest sample is 62. The step
    // from 120 s to 900 s is the gap that makes two strokes.
    EXPECT_EQ(chart.scale().y(70), 14);
    EXPECT_EQ(chart.strokes().size(), 2);
    EXPECT_TRUE(chart.peakLabel().isEmpty());
    // Damaged times and values keep every point near the chart.
    Sample far = at(0, 1e300);
    // This sample stands between two ordinary ones, so the times also run backwards. The grab at
    // the end paints these values as well.
    far.t = GraphData::dateAt(9e15);
    chart.setSamples({at(0, -1e300), far, at(60, 50)});
    for (const QPolygonF& stroke : chart.strokes())
        for (const QPointF& p : stroke)
            EXPECT_TRUE(std::abs(p.x()) < 20'000 && std::abs(p.y()) < 20'000);
    WidgetShots::grab(&chart, QStringLiteral("spark-damaged"));
}

TEST_F(GraphsTest, SparkRowShowsOnlyWithMoreThanOneSampleAndAChipTemperature)
{
    int opened = 0;
    // isVisible() is true only if the parents are shown too. The row therefore sits in a holder
    // that is shown by the first grab, and a false after that is the row's own doing.
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    auto* row = new SparkRow(*m_recorder, [&] { ++opened; });
    column->addWidget(row);
    WidgetShots::grab(&holder, QStringLiteral("spark-none"), 516);
    EXPECT_FALSE(row->isVisible());

    m_recorder->begin(QUuid::createUuid());
    record(std::numeric_limits<double>::quiet_NaN());
    record(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(row->isVisible()) << "no chip temperature";
    // A new run starts again from no samples, so the two without a temperature do not count
    // towards the two needed now.
    m_recorder->begin(QUuid::createUuid());
    record(48);
    EXPECT_FALSE(row->isVisible()) << "one sample";
    record(52.5);
    WidgetShots::grab(&holder, QStringLiteral("spark-two"), 516);
    ASSERT_TRUE(row->isVisible());
    SparkChart* chart = row->chart();
    EXPECT_EQ(chart->size(), QSize(300, 54));
    EXPECT_EQ(chart->strokes().size(), 1);
    EXPECT_EQ(chart->mapTo(row, QPoint()).x(), Layout::infoLabelWidth);
    EXPECT_EQ(chart->samples().size(), 2);
    EXPECT_EQ(chart->toolTip(), ToolTip::plain(L(QStringLiteral("クリックすると、グラフを大きく表示します"))));
    EXPECT_EQ(chart->accessibleName(), L(QStringLiteral("温度のグラフを開く")));
    for (double chip : {55.0, 61.0, 58.0, 66.0})
        record(chip);
    WidgetShots::grab(&holder, QStringLiteral("spark-grown"), 516);
    EXPECT_EQ(chart->samples().size(), 6);

    // The point is above the plot, which starts at 14, so a click need not hit the line to open
    // the graph.
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(opened, 1);
}

TEST_F(GraphsTest, OneWindowPerRunKeepsItsFirstTitleAndFollowsTheLiveRun)
{
    const QUuid id = QUuid::createUuid();
    m_recorder->begin(id);
    record(50);
    GraphWindows::show(*m_recorder, id, QStringLiteral("動いている回"));
    // Windows of other tests may still be counted, so the number is compared with itself later and
    // not with 1.
    const qsizetype windows = GraphWindows::count();
    // For an id that has a window, makeWindow() returns that window and ignores the title. The
    // tests use it this way to look windows up.
    QWidget* window = GraphWindows::makeWindow(*m_recorder, id, QStringLiteral("05/10 12:00"));
    auto* host = window->findChild<GraphHost*>();
    ASSERT_TRUE(host);
    EXPECT_EQ(window->windowTitle(), L(QStringLiteral("グラフ")));
    EXPECT_EQ(host->view()->title()->text(), QStringLiteral("動いている回"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->width(), GraphView::viewWidth);
    // A single sample: the note instead of a chart.
    EXPECT_TRUE(host->view()->note()->isVisible());
    EXPECT_TRUE(host->view()->panels().isEmpty());

    record(58);
    record(63);
    WidgetShots::grab(window, QStringLiteral("graph-window-live"));
    EXPECT_EQ(host->samples().size(), 3);
    EXPECT_FALSE(host->view()->note()->isVisible());
    EXPECT_EQ(host->view()->panels().size(), 2) << "temperatures and CPU";
    EXPECT_EQ(window->width(), GraphView::viewWidth);

    // Closing hides it; showing again brings back the same window.
    window->close();
    // Closing must not delete the window: the window and host pointers are used again below.
    EXPECT_FALSE(window->isVisible());
    GraphWindows::show(*m_recorder, id, QStringLiteral("別の題"));
    EXPECT_EQ(GraphWindows::count(), windows);
    EXPECT_EQ(GraphWindows::makeWindow(*m_recorder, id, QString()), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(host->view()->title()->text(), QStringLiteral("動いている回"));
    window->close();
}

TEST_F(GraphsTest, WindowOfAnEarlierRunShowsItsStoredSamples)
{
    const QUuid earlier = QUuid::createUuid();
    SampleStore::save({at(0, 41), at(60, 47), at(120, 44)}, earlier);
    m_recorder->begin(QUuid::createUuid());
    GraphWindows::show(*m_recorder, earlier, QStringLiteral("05/09 21:05"));
    QWidget* window = GraphWindows::makeWindow(*m_recorder, earlier, QString());
    auto* host = window->findChild<GraphHost*>();
    WidgetShots::grab(window, QStringLiteral("graph-window-stored"));
    EXPECT_EQ(host->samples().size(), 3);
    // The stored samples hold chip readings alone. The CPU panel is there even without a reading,
    // while the battery panel is left out.
    EXPECT_EQ(host->view()->panels().size(), 2);
    window->close();
    // Shown again, it reads the file again.
    SampleStore::save({at(0, 41), at(60, 47), at(120, 44), at(180, 45)}, earlier);
    GraphWindows::show(*m_recorder, earlier, QString());
    EXPECT_EQ(host->samples().size(), 4);
    EXPECT_EQ(host->view()->samples().size(), 4);
    window->close();

    const QUuid none = QUuid::createUuid();
    GraphWindows::show(*m_recorder, none, QStringLiteral("記録なし"));
    auto* empty = GraphWindows::makeWindow(*m_recorder, none, QString())->findChild<GraphHost*>();
    EXPECT_TRUE(empty->samples().isEmpty());
    EXPECT_TRUE(empty->view()->note()->isVisible());
    GraphWindows::makeWindow(*m_recorder, none, QString())->close();
}

TEST_F(GraphsTest, WindowOfARunThatEndsShowsItsStoredSamplesOnceTheNextRunBegins)
{
    const QUuid id = QUuid::createUuid();
    m_recorder->begin(id);
    record(50);
    record(55);
    GraphWindows::show(*m_recorder, id, QStringLiteral("動いている回"));
    auto* host = GraphWindows::makeWindow(*m_recorder, id, QString())->findChild<GraphHost*>();
    ASSERT_TRUE(host);
    EXPECT_EQ(host->view()->samples().size(), 2);
    record(60);
    EXPECT_EQ(host->view()->samples().size(), 3) << "grows as samples arrive";
    // Ending the run must leave its three samples in the store, because after the next begin() the
    // recorder holds another run. The window then has to change its source from the recorder to
    // the file.
    m_recorder->end();
    m_recorder->begin(QUuid::createUuid());
    // The next run's first publication redraws the window: the ended run's file, not "no record".
    EXPECT_EQ(host->view()->samples().size(), 3);
    EXPECT_FALSE(host->view()->note()->isVisible());
    // This sample belongs to the new run and must not be added to the old run's window.
    record(70);
    EXPECT_EQ(host->view()->samples().size(), 3);
    WidgetShots::grab(GraphWindows::makeWindow(*m_recorder, id, QString()), QStringLiteral("graph-window-ended"));
    GraphWindows::makeWindow(*m_recorder, id, QString())->close();
}

// A stored run opened on a screen shorter than its graph: the window's whole frame lies inside the
// screen's free room (a panel takes its bottom) and the graph scrolls inside the window.
TEST_F(GraphsTest, AStoredRunsWindowFitsTheScreensFreeRoomAndItsGraphScrolls)
{
    const QUuid id = QUuid::createUuid();
    SampleStore::save(SampleRecorder::fakeSeries(QDateTime(QDate(2024, 5, 10), QTime(21, 30))), id);
    // Made before it is shown, so that the test's own area is in place when the window is first
    // fitted to the screen.
    QWidget* window = GraphWindows::makeWindow(*m_recorder, id, QStringLiteral("05/10 21:30"));
    auto* fit = window->findChild<ScreenFit*>();
    ASSERT_NE(fit, nullptr);
    const auto room = [](const QWidget& w) { return QRect(0, 0, w.screen()->geometry().width(), 420); };
    fit->setArea(room);
    GraphWindows::show(*m_recorder, id, QString());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* host = window->findChild<GraphHost*>();
    // The window system may move and resize the window some time after it is exposed, so the frame
    // is polled. frameGeometry() includes the title bar, which has to fit as well.
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        WidgetShots::settle();
        return room(*window).contains(window->frameGeometry());
    })) << window->frameGeometry().y()
        << "+" << window->frameGeometry().height();
    EXPECT_EQ(host->view()->panels().size(), 3);
    EXPECT_GT(host->height(), window->height()) << "the graph is taller than the window";
    auto* scroll = window->findChild<ScrollColumn*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->scrolls());
    // The top of the graph is painted in the window as shown.
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
    const QPoint title = host->view()->title()->mapTo(window, host->view()->title()->rect().center());
    // Walks along the middle row of the title until a pixel differs from the one at (1, 1), which
    // serves as the background. One such pixel is enough to show that text was drawn.
    bool ink = false;
    for (int x = 0; x < host->view()->title()->width() && !ink; ++x)
        ink = shown.pixelColor(host->view()->title()->mapTo(window, QPoint(x, 0)).x(), title.y()) !=
              shown.pixelColor(1, 1);
    EXPECT_TRUE(ink);
    window->close();
}
