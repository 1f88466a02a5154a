// The cost of the graph data functions and of one paint of the run graph (600 points wide) and of
// the sparkline, each on a run of 3000 samples, the recorder's cap. Both charts are drawn again at
// every new sample. Runs off screen: build/benchmarks/graphs_bench.
#include "OffscreenBenchmarkMain.h"
#include "graphs/GraphData.h"
#include "graphs/GraphView.h"
#include "graphs/SparkChart.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Ten seconds apart, with two recording gaps and three closed-lid stretches; every value present.
QList<Sample> run(int count = 3000)
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'715'000'000, Qt::UTC);
    QList<Sample> samples;
    samples.reserve(count);
    qint64 t = 0;
    for (int i = 0; i < count; ++i) {
        t += (i == 900 || i == 2100) ? 600 : 10;
        const double x = i;
        Sample s;
        s.t = start.addSecs(t);
        s.chip = 45 + 12 * std::sin(x / 40) + (i % 17 == 3 ? 8 : 0);
        s.ssd = 36 + 4 * std::sin(x / 90);
        s.bat = 30 + 3 * std::sin(x / 200);
        s.pct = 95 - i / 40;
        s.cpu = 10 + (i * 37) % 60;
        s.closed = (i / 400) % 3 == 1;
        samples.append(s);
    }
    return samples;
}

const QList<Sample>& samples()
{
    static const QList<Sample> list = run();
    return list;
}

void BM_Segments(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GraphData::segments(samples()));
}
BENCHMARK(BM_Segments);

void BM_Points(benchmark::State& state)
{
    const QList<int> segments = GraphData::segments(samples());
    for (auto _ : state)
        benchmark::DoNotOptimize(GraphData::points(samples(), segments, [](const Sample& s) { return s.chip; }));
}
BENCHMARK(BM_Points);

void BM_ClosedSpans(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GraphData::closedSpans(samples()));
}
BENCHMARK(BM_ClosedSpans);

void BM_TickMinutes(benchmark::State& state)
{
    const GraphData::TimeRange range = GraphData::timeRange(samples());
    for (auto _ : state)
        benchmark::DoNotOptimize(GraphData::tickMinutes(range));
}
BENCHMARK(BM_TickMinutes);

void BM_Ticks(benchmark::State& state)
{
    const GraphData::TimeRange range = GraphData::timeRange(samples());
    for (auto _ : state)
        benchmark::DoNotOptimize(GraphData::ticks(range));
}
BENCHMARK(BM_Ticks);

void BM_TempDomain(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GraphData::tempDomain(samples()));
}
BENCHMARK(BM_TempDomain);

void BM_SparkDomain(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GraphData::sparkDomain(samples()));
}
BENCHMARK(BM_SparkDomain);

// Everything the three panels need from the samples.
void BM_GraphView_Charts(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GraphView::charts(samples()));
}
BENCHMARK(BM_GraphView_Charts);

void paintInto(QWidget& widget, QImage& image)
{
    image.fill(Qt::transparent);
    widget.render(&image);
}

// One paint of the whole graph window's view as it stands.
void BM_GraphView_Paint(benchmark::State& state)
{
    GraphView view(QStringLiteral("05/10 20:20　無期限"), samples());
    view.show();
    QApplication::processEvents();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        paintInto(view, image);
    state.counters["height"] = view.height();
}
BENCHMARK(BM_GraphView_Paint)->Unit(benchmark::kMillisecond);

// A new sample arrives: the data worked out again and the view painted.
void BM_GraphView_NewSample(benchmark::State& state)
{
    GraphView view(QStringLiteral("動いている回"), samples());
    view.show();
    QApplication::processEvents();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.setSamples(samples());
        paintInto(view, image);
    }
}
BENCHMARK(BM_GraphView_NewSample)->Unit(benchmark::kMillisecond);

void BM_SparkChart_Paint(benchmark::State& state)
{
    SparkChart chart;
    chart.setSamples(samples());
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        paintInto(chart, image);
}
BENCHMARK(BM_SparkChart_Paint)->Unit(benchmark::kMicrosecond);

void BM_SparkChart_NewSample(benchmark::State& state)
{
    SparkChart chart;
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        chart.setSamples(samples());
        paintInto(chart, image);
    }
}
BENCHMARK(BM_SparkChart_NewSample)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
