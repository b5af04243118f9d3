// ViewBench.cpp - one full repaint of the monitor's spectrum view (8192 channels at 800 x 500,
// line trace, ten ROIs filled, the overlap trace on, grid and readouts) against the same spectrum
// drawn as a step line by QCustomPlot onto an image of the same size, interleaved in the same
// run. Both sides draw the same spectrum (slot 1) into an off-screen 800 x 500 RGB32 image and
// both time their whole repaint: ours the background fill and everything drawn on it (also the
// overlap trace, ROI fill and readouts, which QCustomPlot does not draw), QCustomPlot its full
// replot with axes and grid. Reports the median time of each side per picture ("ours_us",
// "qcp_us") and the ratio of the medians ("ratio", target: at most 0.25).
#include "ComUnit.h"
#include "SpcRenderer.h"

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A spectrum with a falling continuum and a few Gaussian lines.
void FillSpectrum(std::array<int32_t, hal::MaxChannels> &s, double scale)
{
    static const double lines[][3] = {{600, 12, 40000}, {1460, 18, 25000}, {2614, 25, 9000}, {5000, 30, 3000}};
    for (int k = 0; k < hal::MaxChannels; ++k) {
        double v = 2000.0 * std::exp(-k / 1500.0) + 20;
        for (const auto &l : lines)
            v += l[2] * std::exp(-0.5 * std::pow((k - l[0]) / (l[1] / 2.355), 2));
        s[std::size_t(k)] = int32_t(v * scale);
    }
}

double Median(std::vector<double> &v)
{
    if (v.empty())
        return 0.0;
    const auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

void BM_FullRepaintVersusQCustomPlot(benchmark::State &state)
{
    halmon::TComData d;
    d.SetDefaults();
    d.McaSetup.PhaChannels = 8192;
    d.McaSetup.LineMode = 1;
    d.McaSetup.AutoScale = 1;
    d.McaSetup.VerticalScale = 0;
    for (int r = 1; r <= 10; ++r) {
        d.McaSetup.RoiLow[std::size_t(r)] = int16_t(400 * r);
        d.McaSetup.RoiHigh[std::size_t(r)] = int16_t(400 * r + 150);
    }
    d.McaSetup.RoiDisplay = 1;
    for (auto &s : d.Slots)
        s = d.McaSetup;
    FillSpectrum(d.Spectra[1], 1.0);
    FillSpectrum(d.Spectra[7], 0.6);
    for (auto &v : d.Views)
        v = halmon::ViewParams{0, 8192, 1, 50000, 4096, 0, 50000.0, 5};
    d.CurSlot = 1;
    d.VfsStep = 25; // 50K: the spectrum fits, the automatic scale does not cut the trace
    halmon::TSpcRenderer view(&d);
    view.Resize(800, 500);
    view.State.OverlapShown = 1;
    d.RedrawAll = 1;
    view.RedrawBody();

    QCustomPlot plot;
    plot.resize(800, 500);
    QVector<double> x(hal::MaxChannels), y(hal::MaxChannels);
    for (int k = 0; k < hal::MaxChannels; ++k) {
        x[k] = k;
        y[k] = d.Spectra[1][std::size_t(k)];
    }
    QCPGraph *graph = plot.addGraph();
    graph->setData(x, y, true);
    graph->setLineStyle(QCPGraph::lsStepLeft);
    plot.xAxis->setRange(0, hal::MaxChannels);
    plot.yAxis->setRange(0, 50000);
    QImage target(800, 500, QImage::Format_RGB32);

    // Per-picture times, kept without allocating inside the timed loop.
    std::vector<double> ours, theirs;
    ours.reserve(std::size_t(state.max_iterations));
    theirs.reserve(std::size_t(state.max_iterations));
    for (auto _ : state) {
        const auto t0 = Clock::now();
        view.RedrawBody();
        const auto t1 = Clock::now();
        {
            QCPPainter painter(&target);
            plot.toPainter(&painter, 800, 500);
        }
        const auto t2 = Clock::now();
        ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        theirs.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        benchmark::DoNotOptimize(view.Image.constBits());
        benchmark::DoNotOptimize(target.constBits());
    }
    const double oursMedian = Median(ours), theirsMedian = Median(theirs);
    state.counters["ours_us"] = oursMedian;
    state.counters["qcp_us"] = theirsMedian;
    state.counters["ratio"] = theirsMedian > 0 ? oursMedian / theirsMedian : 0.0;
}
BENCHMARK(BM_FullRepaintVersusQCustomPlot)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
