/*
 * Builds graph views from made-up samples, renders them, and checks the widgets' state as well as
 * the colours of single pixels. The sample list decides what a view holds: its panels with their
 * ranges and ticks, or a title and a note when there is too little to draw. A pointer move on one
 * panel gives the view a time, from which the readout text and the rule across the panels follow.
 * Range, step and readout rules are also tested through static functions, without a widget. The
 * appearance is shared state that the fixture sets back after a test.
 */
#include "ui/WidgetShots.h"

#include "graphs/GraphLegend.h"
#include "graphs/GraphReadout.h"
#include "graphs/GraphStyle.h"
#include "graphs/GraphView.h"
#include "model/L.h"
#include "services/SampleRecorder.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimeZone>

#include <limits>

namespace {

const QString space = QStringLiteral("\u3000");

class GraphViewTest : public WidgetTest {
protected:
    // Runs also after a failed ASSERT, which leaves a test early, so a loop stopped in the dark
    // appearance does not change what the next test paints.
    void TearDown() override { AppearanceState::shared().setAppearance(Appearance::light); }

    // Tests call this a second time to get the times they compare with, so two calls must give
    // equal series.
    static QList<Sample> fakeRun() { return SampleRecorder::fakeSeries(QDateTime(QDate(2024, 5, 10), QTime(21, 30))); }

    // A pixel of the rendered view at a point of one of its panels.
    static QColor pixel(const QImage& image, const GraphView& view, const GraphPanel* panel, QPointF at)
    {
        // The result indexes the image directly, so the image must have one pixel for each logical
        // unit of the view.
        const QPoint p = panel->mapTo(&view, at.toPoint());
        return image.pixelColor(p);
    }

    // sendEvent() delivers before it returns, so the hover can be checked on the next line.
    // QApplication drops a move with no button held unless the receiver tracks the mouse, so the
    // panel must have tracking on.
    static void hoverAt(GraphPanel* panel, QPointF at)
    {
        QMouseEvent move(QEvent::MouseMove, at, panel->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &move);
    }
};

Sample sample(const QDateTime& t, std::optional<double> chip, std::optional<int> pct, std::optional<double> cpu)
{
    Sample s;
    s.t = t;
    s.chip = chip;
    s.pct = pct;
    s.cpu = cpu;
    return s;
}

// Greys have equal channels and fail this; the margin of 30 still accepts a red that antialiasing
// has partly mixed with the ground.
bool reddish(const QColor& c)
{
    return c.red() > c.green() + 30 && c.red() > c.blue() + 30;
}

} // namespace

TEST_F(GraphViewTest, FullRunHasThreePanelsOnOneTimeAxisWithGuidesAndClosedSpans)
{
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        AppearanceState::shared().setAppearance(appearance);
        const bool dark = appearance == Appearance::dark;
        GraphView view(QStringLiteral("05/10 20:20　60 分 · 常時オン"), fakeRun());
        const QImage image =
            WidgetShots::grab(&view, dark ? QStringLiteral("graph-full-dark") : QStringLiteral("graph-full"));
        EXPECT_EQ(view.width(), 600);
        EXPECT_FALSE(view.note()->isVisible());
        ASSERT_TRUE(view.legend()->isVisible());
        ASSERT_EQ(view.legend()->entries().size(), 4);
        EXPECT_EQ(view.legend()->entries()[3].text, L(QStringLiteral("閉じていた")));
        EXPECT_EQ(view.readout()->text(), L(QStringLiteral("グラフにマウスを重ねると、その時刻の値を表示します")));
        EXPECT_EQ(image.pixelColor(5, 5), Theme::ground().now());

        const QList<GraphPanel*> panels = view.panels();
        ASSERT_EQ(panels.size(), 3);
        const GraphPanel* temp = panels[0];
        EXPECT_EQ(temp->content().title, L(QStringLiteral("温度")));
        EXPECT_EQ(temp->chartRect().height(), 228);
        EXPECT_EQ(temp->plotRect().height(), 220);
        EXPECT_EQ(temp->width(), 560);
        EXPECT_EQ(temp->content().guides, (QList<double>{85, 95}));
        EXPECT_EQ(temp->content().ticks, (QList<double>{20, 40, 60, 80, 100}));
        EXPECT_EQ(panels[1]->content().height, 48);
        EXPECT_EQ(panels[1]->content().ticks.size(), 2);
        EXPECT_EQ(panels[2]->content().ticks, (QList<double>{0, 100}));
        // Time labels only under the lowest panel; the panels share one time range and are 12 apart.
        EXPECT_FALSE(temp->content().showTime);
        EXPECT_FALSE(panels[1]->content().showTime);
        EXPECT_TRUE(panels[2]->content().showTime);
        // Without time labels the plot reaches the chart's lower edge; the lowest panel gives up
        // more than 10 units there for its labels.
        EXPECT_EQ(panels[1]->plotRect().bottom(), panels[1]->chartRect().bottom() + 1);
        EXPECT_LT(panels[2]->plotRect().bottom(), panels[2]->chartRect().bottom() - 10);
        EXPECT_EQ(panels[1]->y() - (temp->y() + temp->height()), 12);
        for (const GraphPanel* panel : panels)
            EXPECT_EQ(panel->plotRect().left(), temp->plotRect().left());

        // The guides: dashed, in the stop colour, at 85 and 95.
        const ChartScale scale = temp->scale();
        for (double guide : {85.0, 95.0}) {
            int red = 0;
            // Looks at the first 12 columns of the guide. A column counts once if the rounded row
            // or one of its neighbours is red, since the stroke may fall between rows. A solid
            // line would give 12 and a missing one 0, so 4 to 8 means dashes.
            for (int x = 0; x < 12; ++x) {
                bool any = false;
                for (int dy : {-1, 0, 1})
                    any = any ||
                          reddish(pixel(image, view, temp, {scale.plot().left() + x, std::round(scale.y(guide)) + dy}));
                red += any;
            }
            EXPECT_GE(red, 4) << guide;
            EXPECT_LE(red, 8) << guide << ": dashed";
        }
        // The closed stretch (samples 25 to 45) is shaded in every panel, and only there.
        ASSERT_EQ(temp->content().spans.size(), 1);
        const ClosedSpan span = temp->content().spans.first();
        const QList<Sample> run = fakeRun();
        EXPECT_EQ(span.start, run[25].t);
        EXPECT_EQ(span.end, run[45].t);
        for (const GraphPanel* panel : panels) {
            const ChartScale s = panel->scale();
            const qreal top = s.plot().top() + 1;
            // Both points lie just below the plot's top, midway between two samples: 34 and 35 are
            // inside the stretch, 14 and 15 before it. The outer point must show bare ground, so
            // no line or label may be painted there.
            const QColor inside = pixel(image, view, panel, {(s.x(run[34].t) + s.x(run[35].t)) / 2, top});
            const QColor outside = pixel(image, view, panel, {(s.x(run[14].t) + s.x(run[15].t)) / 2, top});
            EXPECT_NE(inside, outside);
            EXPECT_EQ(outside, Theme::ground().now());
            if (dark)
                EXPECT_GT(inside.lightness(), outside.lightness());
            else
                EXPECT_LT(inside.lightness(), outside.lightness());
        }
    }
}

TEST_F(GraphViewTest, RunWithoutChipTemperatureOrBatteryShowsTheCpuPanelAlone)
{
    const QDateTime start(QDate(2024, 5, 10), QTime(9, 0));
    QList<Sample> samples;
    // The loads run from 10 to 49; sample 3 gets 10 + 21 = 31, the value read out below.
    for (int i = 0; i < 30; ++i)
        samples << sample(start.addSecs(60 * i), std::nullopt, std::nullopt, 10 + (i * 7) % 40);
    GraphView view(QStringLiteral("デスクトップ"), samples);
    WidgetShots::grab(&view, QStringLiteral("graph-cpu-only"));
    EXPECT_FALSE(view.legend()->isVisible());
    const QList<GraphPanel*> panels = view.panels();
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0]->content().title, QStringLiteral("CPU"));
    EXPECT_EQ(panels[0]->content().height, 110);
    EXPECT_EQ(panels[0]->content().ticks, (QList<double>{0, 50, 100}));
    EXPECT_TRUE(panels[0]->content().showTime);

    // Ten seconds past 9:03 is nearest to sample 3. A run without temperatures has no temperature
    // group in its readout, while the absent battery charge keeps its place as a dash.
    view.setHover(start.addSecs(60 * 3 + 10));
    EXPECT_EQ(view.readout()->text(),
              QStringLiteral("9:03") + space + QStringLiteral("残量 —") + space + QStringLiteral("CPU 31%"));
}

TEST_F(GraphViewTest, OneSampleShowsOnlyTheTitleAndTheNote)
{
    for (const QList<Sample>& samples :
         {QList<Sample>{}, QList<Sample>{sample(QDateTime::currentDateTime(), 50, 80, 3)}}) {
        GraphView view(QStringLiteral("記録なし"), samples);
        WidgetShots::grab(&view, QStringLiteral("graph-one-sample"));
        EXPECT_TRUE(view.note()->isVisible());
        EXPECT_EQ(view.note()->size(), QSize(560, 120));
        EXPECT_EQ(view.note()->text(),
                  L(QStringLiteral("この回の記録はありません。「様子を読む間隔」がオフのあいだは記録しません。")));
        EXPECT_FALSE(view.legend()->isVisible());
        EXPECT_FALSE(view.readout()->isVisible());
        EXPECT_TRUE(view.panels().isEmpty());
        // Top padding 20, title, gap 10, note 120, bottom padding 20: the hidden legend and
        // readout must take up no space.
        EXPECT_EQ(view.height(), 20 + view.title()->height() + 10 + 120 + 20);
    }
}

// A title longer than the view (a long application's name) is cut with an ellipsis; the view
// keeps its width.
TEST_F(GraphViewTest, ALongTitleIsCutAndNeverWidensTheView)
{
    GraphView view(QStringLiteral("とても長い名前のアプリケーションが終わるまで").repeated(8), {});
    WidgetShots::grab(&view, QStringLiteral("graph-long-title"));
    EXPECT_EQ(view.width(), GraphView::viewWidth);
    EXPECT_LE(view.title()->width(), GraphView::viewWidth - 2 * GraphView::padding);
    EXPECT_TRUE(view.title()->shownText().endsWith(QStringLiteral("…"))) << view.title()->shownText().toStdString();
}

// The lower bound is the lowest charge rounded down to a ten, but at most 70, so a nearly full
// battery still gets a range: 37 gives 30, while 85 and 100 give 70. Beside a temperature panel
// the ticks are just the two ends. Alone, the step is 20 from 0 or 40, and 10 from 50 or 70, where
// steps of 20 would miss 100.
TEST_F(GraphViewTest, BatteryPanelStartsAtTheLowestTenAndTicksFollowThePanels)
{
    struct Case {
        int lowest;
        bool temperatures;
        double lower;
        QList<double> ticks;
    };
    const QList<Case> cases{
        {37, true, 30, {30, 100}},
        {85, true, 70, {70, 100}},
        {5, false, 0, {0, 20, 40, 60, 80, 100}},
        {100, true, 70, {70, 100}},
        {100, false, 70, {70, 80, 90, 100}},
        {45, false, 40, {40, 60, 80, 100}},
        {55, false, 50, {50, 60, 70, 80, 90, 100}},
        // A negative percent of a hand-edited file counts as empty.
        {std::numeric_limits<int>::min(), false, 0, {0, 20, 40, 60, 80, 100}},
    };
    const QDateTime start(QDate(2024, 5, 10), QTime(9, 0));
    for (const Case& c : cases) {
        // The chip reading is in the first sample alone, so a single reading in a run is enough to
        // bring up the temperature panel.
        const QList<Sample> samples{sample(start, c.temperatures ? std::optional<double>(50) : std::nullopt, 100, 5),
                                    sample(start.addSecs(60), std::nullopt, c.lowest, 5)};
        const QList<GraphPanel::Content> charts = GraphView::charts(samples);
        ASSERT_EQ(charts.size(), c.temperatures ? 3 : 2);
        const GraphPanel::Content& battery = charts[c.temperatures ? 1 : 0];
        EXPECT_EQ(battery.yDomain, (GraphData::ValueRange{c.lower, 100})) << c.lowest;
        EXPECT_EQ(battery.ticks, c.ticks) << c.lowest;
        EXPECT_EQ(battery.height, c.temperatures ? 48 : 110);
        EXPECT_EQ(battery.lines.first().area, true);
    }
    // The upper bound is among the steps if one lands on it: from 30 by 20 the last is 90. From
    // -300 to 100 there are 400 / 20 + 1 = 21, and a lower bound above the upper one gives none.
    EXPECT_EQ(GraphView::steps(30, 100, 20), (QList<double>{30, 50, 70, 90}));
    EXPECT_EQ(GraphView::steps(-300, 100, 20).size(), 21);
    EXPECT_TRUE(GraphView::steps(100, 30, 20).isEmpty());
}

TEST_F(GraphViewTest, ReadoutShowsTheNearestSampleTheEarlierOnATie)
{
    const QDateTime at(QDate(2024, 5, 10), QTime(21, 7));
    // 52.4, 32.5 and 3.2 are read out as 52, 33 and 3: rounded, with the half going up.
    Sample closed = sample(at, 52.4, 80, 3.2);
    closed.ssd = 41;
    closed.bat = 32.5;
    closed.closed = true;
    const QList<Sample> samples{closed, sample(at.addSecs(60), 50, std::nullopt, std::nullopt)};
    const QString first = QStringLiteral("21:07（閉じていた）") + space +
                          QStringLiteral("チップ 52℃・SSD 41℃・バッテリー 33℃") + space + QStringLiteral("残量 80%") +
                          space + QStringLiteral("CPU 3%");
    const QString second = QStringLiteral("21:08") + space + QStringLiteral("チップ 50℃・SSD —・バッテリー —") + space +
                           QStringLiteral("残量 —") + space + QStringLiteral("CPU —");
    // The samples are 60 s apart, so 30 s is the tie and 31 s is already nearer to the second.
    // Distance has no limit here: an hour before the run still gives the first sample.
    EXPECT_EQ(GraphView::readoutText(samples, at.addSecs(20)), first);
    EXPECT_EQ(GraphView::readoutText(samples, at.addSecs(30)), first) << "a tie";
    EXPECT_EQ(GraphView::readoutText(samples, at.addSecs(31)), second);
    EXPECT_EQ(GraphView::readoutText(samples, at.addSecs(-3600)), first);
    EXPECT_EQ(GraphView::readoutText(samples, std::nullopt), std::nullopt);
    EXPECT_EQ(GraphView::readoutText({}, at), std::nullopt);
}

TEST_F(GraphViewTest, PointerOverOnePanelDrawsTheRuleInAllAndLeavingClearsIt)
{
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        AppearanceState::shared().setAppearance(appearance);
        const QList<Sample> run = fakeRun();
        GraphView view(QStringLiteral("ホバー"), run);
        const QImage before = WidgetShots::grab(&view, QStringLiteral("graph-before-hover"));
        const QList<GraphPanel*> panels = view.panels();
        ASSERT_EQ(panels.size(), 3);
        // Between samples 10 and 11, nearer 10.
        const ChartScale cpu = panels[2]->scale();
        // Three tenths of the way to sample 11, rounded because whole pixels are compared below.
        // The rule is expected at the pointer's own x, not at the sample's.
        const qreal x = std::round(cpu.x(run[10].t) + (cpu.x(run[11].t) - cpu.x(run[10].t)) * 0.3);
        hoverAt(panels[2], {x, cpu.plot().center().y()});
        ASSERT_TRUE(view.hover());
        EXPECT_EQ(GraphView::nearest(run, view.hover()), 10);
        EXPECT_EQ(view.readout()->text(), *GraphView::readoutText(run, view.hover()));
        EXPECT_TRUE(view.readout()->text().startsWith(GraphView::clock(run[10].t)));
        EXPECT_EQ(view.readout()->color(), Theme::ink());
        const QImage after = WidgetShots::grab(
            &view, appearance == Appearance::dark ? QStringLiteral("graph-hover-dark") : QStringLiteral("graph-hover"));
        // The move went to the CPU panel, yet the pixel at x must change in all three. Six units
        // to the right nothing may change, so the rule has to be narrow and the rest must be
        // painted as before.
        for (const GraphPanel* panel : panels) {
            const qreal top = panel->plotRect().top() + 1;
            EXPECT_NE(pixel(after, view, panel, {x, top}), pixel(before, view, panel, {x, top}))
                << panel->content().title.toStdString();
            EXPECT_EQ(pixel(after, view, panel, {x + 6, top}), pixel(before, view, panel, {x + 6, top}));
        }
        // Left of the plot maps to no time.
        hoverAt(panels[0], {10, panels[0]->plotRect().center().y()});
        EXPECT_FALSE(view.hover());
        // Hovers again first, so that the leave event has a time to clear.
        hoverAt(panels[1], {x, panels[1]->plotRect().center().y()});
        EXPECT_TRUE(view.hover());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(panels[1], &leave);
        EXPECT_FALSE(view.hover());
        EXPECT_EQ(view.readout()->text(), L(QStringLiteral("グラフにマウスを重ねると、その時刻の値を表示します")));
        EXPECT_EQ(view.readout()->color(), Theme::sub());
    }
}

TEST_F(GraphViewTest, LinesBreakOnlyAtRecordingGaps)
{
    const QDateTime start(QDate(2024, 5, 10), QTime(9, 0));
    QList<Sample> samples;
    for (int i = 0; i < 20; ++i) {
        // Minutes, an SSD reading missing now and then, and a 10-minute gap after sample 9.
        Sample s = sample(start.addSecs(60 * i + (i >= 10 ? 600 : 0)), 40 + i, 90, 5);
        // Missing at 0, 3, 6, 9 and so on, which leaves SSD readings up to two minutes apart
        // without a break. Sample 10 is at 9:20, so the SSD line's gap runs from sample 8 at 9:08.
        s.ssd = i % 3 == 0 ? std::nullopt : std::optional<double>(35);
        samples << s;
    }
    GraphView view(QStringLiteral("切れ目"), samples);
    WidgetShots::grab(&view, QStringLiteral("graph-gap"));
    const GraphPanel* temp = view.panels().first();
    for (const GraphPanel::Line& line : temp->content().lines) {
        // No sample has a battery temperature, so this line has nothing to stroke.
        if (line.id == QStringLiteral("bat"))
            continue;
        EXPECT_EQ(temp->scale().strokes(line.points).size(), 2) << line.id.toStdString();
    }
}

TEST_F(GraphViewTest, DamagedSampleFilesDrawBoundedAndNeverDivideByZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    auto utcAt = [](double seconds) { return GraphData::dateAt(seconds); };
    struct Case {
        const char* what;
        QList<Sample> samples;
    };
    Sample wild = sample(utcAt(0), -1e300, -5, 1e300);
    wild.ssd = inf;
    wild.bat = std::numeric_limits<double>::quiet_NaN();
    const QList<Case> cases{
        {"times 9e15 s apart", {sample(utcAt(-9e15), 50, 80, 5), wild, sample(utcAt(9e15), 1e300, 100, -1e300)}},
        {"one instant", {sample(utcAt(1.7e9), 50, 80, 5), sample(utcAt(1.7e9), 60, 70, 9)}},
        {"backwards", {sample(utcAt(1.7e9 + 600), 50, 80, 5), sample(utcAt(1.7e9), 60, 70, 9)}},
        {"years", {sample(utcAt(0), 50, 80, 5), sample(utcAt(1.7e9), 60, 70, 9)}},
    };
    for (const Case& c : cases) {
        GraphView view(QString::fromLatin1(c.what), c.samples);
        WidgetShots::grab(&view, QStringLiteral("graph-damaged"));
        for (GraphPanel* panel : view.panels()) {
            // Values such as 1e300 must be held within these bounds, where steps of 20 give 420 /
            // 20 + 1 = 22 ticks. The time ticks need a limit of their own, since the first case
            // spans 1.8e16 s.
            EXPECT_LE(panel->content().ticks.size(), 22) << c.what; // -300 to 120
            EXPECT_LE(GraphData::ticks(panel->content().xDomain).size(), 3701) << c.what;
            const ChartScale scale = panel->scale();
            for (const GraphPanel::Line& line : panel->content().lines) {
                for (const QPolygonF& stroke : scale.strokes(line.points)) {
                    for (const QPointF& p : stroke) {
                        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y())) << c.what;
                        EXPECT_LE(std::abs(p.x()), 20'000) << c.what;
                        EXPECT_LE(std::abs(p.y()), 20'000) << c.what;
                    }
                }
            }
            // The middle of the plot must map to a time even in the case of one instant, where the
            // range is 0 s long.
            hoverAt(panel, panel->plotRect().center());
            EXPECT_TRUE(view.hover()) << c.what;
        }
    }
    // One instant or a reversed range: every time at the leading edge, every position that instant.
    const QRectF plot(44, 8, 516, 220);
    for (const GraphData::TimeRange& range :
         {GraphData::TimeRange{utcAt(100), utcAt(100)}, GraphData::TimeRange{utcAt(200), utcAt(100)}}) {
        const ChartScale scale(range, {30, 100}, plot, 72);
        // 150 lies between the bounds of the reversed range, yet it maps to the left edge just as
        // in the empty one. Back from position 300 comes the lower bound: 100 for the first range,
        // 200 for the second.
        EXPECT_EQ(scale.x(utcAt(150)), plot.left());
        EXPECT_EQ(scale.time(300), range.lower);
    }
}
