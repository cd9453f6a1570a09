// One frame of a live chart: a sample appended to each of three fast-line series, then
// the whole chart painted (1280 x 531, the test chart's size), with 3,600 or 36,000
// points a series already there; the time column is the time per frame. "Window"
// scrolls a 480 s time axis as the test screen does; "Whole" shows every point (the
// analysis chart of a long test). Run with
//   build/bin/chart_bench --benchmark_filter=Chart
#include "charts/ChartModel.h"
#include "charts/ChartRenderer.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void ChartFrame(benchmark::State &state, bool window)
{
    const int points = static_cast<int>(state.range(0));
    ChartModel chart;
    chart.LeftAxis().SetMinMax(0, 220);
    chart.LeftAxis().SetIncrement(10);
    chart.RightAxis().SetMinMax(0, 1600);
    chart.RightAxis().SetIncrement(100);
    chart.RightAxis().SetGrid(false);
    // As on the test page: the vertical axes widen to hold what they draw.
    chart.LeftAxis().SetGrowToFit(true);
    chart.RightAxis().SetGrowToFit(true);
    chart.BottomAxis().SetIncrement(60);
    chart.SetOnGetAxisLabel([](ChartAxisId axis, double value, const QString &text) {
        if (axis != ChartAxisId::Bottom)
            return text;
        return std::fmod(value, 60) == 0 ? QString::number(static_cast<long>(value / 60)) : QString();
    });
    ChartSeries &hr = chart.AddSeries("HRSeries", ChartSeriesKind::FastLine);
    ChartSeries &rpm = chart.AddSeries("RPMSeries", ChartSeriesKind::FastLine);
    ChartSeries &load = chart.AddSeries("WorkloadSeries", ChartSeriesKind::FastLine);
    hr.SetColour(Qt::red);
    rpm.SetColour(Qt::green);
    load.SetColour(Qt::blue);
    load.SetVerticalAxis(ChartAxisId::Right);
    for (ChartSeries *s : {&hr, &rpm, &load})
        s->SetWidth(2);
    const auto add = [&](int t) {
        hr.AddXY(t, 120 + 30 * std::sin(t / 50.0), {}, Qt::red);
        rpm.AddXY(t, 60 + 5 * std::sin(t / 7.0), {}, Qt::green);
        load.AddXY(t, 600 + 150 * ((t / 120) % 4), {}, Qt::blue);
    };
    for (int t = 0; t < points; ++t)
        add(t);

    QImage image(1280, 531, QImage::Format_ARGB32_Premultiplied);
    int t = points;
    for (auto _ : state) {
        add(t);
        if (window)
            chart.BottomAxis().SetMinMax(t - 470, t + 10);
        QPainter painter(&image);
        ChartRenderer::Paint(chart, painter, QRectF(0, 0, 1280, 531));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        ++t;
    }
}

void ChartFrameWindow(benchmark::State &state) { ChartFrame(state, true); }
void ChartFrameWhole(benchmark::State &state) { ChartFrame(state, false); }

} // namespace

BENCHMARK(ChartFrameWindow)->Arg(3600)->Arg(36000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ChartFrameWhole)->Arg(3600)->Arg(36000)->Unit(benchmark::kMillisecond)->UseRealTime();
