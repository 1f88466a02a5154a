// One second of the shown running screen's timer block: the big clock, the bar of a 30-minute run
// (480 points wide) and the elapsed note take their new values and the window repaints and
// flushes what changed. Runs off screen: build/benchmarks/running_tick_bench.
#include "OffscreenBenchmarkMain.h"
#include "model/Fmt.h"
#include "ui/LiveText.h"
#include "ui/Theme.h"
#include "ui/UIType.h"
#include "views/ProgressBar.h"

#include <QApplication>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

constexpr int total = 1800;

QString note(int elapsed)
{
    return QStringLiteral("経過 %1（全体 30分）").arg(Fmt::hms(elapsed));
}

void BM_RunningTimerSecond(benchmark::State& state)
{
    QWidget window;
    window.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&window);
    auto* clock = new LiveText(Fmt::hms(total), UIType::clock(), Theme::ink());
    auto* bar = new ProgressBar(1, Theme::run());
    auto* elapsed = new LiveText(note(0), UIType::note(), Theme::sub());
    clock->setGround(Theme::surface());
    elapsed->setGround(Theme::surface());
    bar->setGround(Theme::surface());
    column->addWidget(clock);
    column->addWidget(bar);
    column->addWidget(elapsed);
    window.resize(520, window.sizeHint().height());
    window.show();
    QApplication::processEvents();
    int second = 0;
    for (auto _ : state) {
        second = second % (total - 1) + 1;
        clock->setText(Fmt::hms(total - second));
        bar->set(double(total - second) / total, Theme::run());
        elapsed->setText(note(second));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RunningTimerSecond)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
