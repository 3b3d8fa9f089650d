// A tick of a run with plot windows costs the engine call, the new points (at most ten lines
// per picture, however large the picture), the copy of what changed in each picture to its
// window, and the values window's repaint of its visible value lines. The lattice of a
// thousand variables runs with no plot and with four; the updates alone are measured on a
// small and a large picture, whose cost must not differ much. BM_TickRatio times the bare
// engine call and the whole tick side by side, per engine, and reports their ratio.

#ifdef ZORV_HAS_PICTURE

#include "BenchModels.h"
#include "batch/BatchPlot.h"
#include "model/EngineSelection.h"
#include "model/ValueLines.h"
#include "views/picture/PlotPicture.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace zorv::bench {
namespace {

// Fonts need a GUI application; one for the whole benchmark program.
void NeedPictures() {
    static const PictureSupport pictures(true);
}

struct PlotWindowStandIn {
    PlotWindowStandIn(const TrajectoryPens& pens, int16_t xVar, int16_t yVar, int width, int height)
        : Picture(pens, xVar, yVar, 0, 1, 0, 1), Screen(width, height, QImage::Format_RGB32) {
        Picture.MeasureClientArea(width, height);
    }
    // UM_UPDATE: the new points, then what they changed copied to the window, as its paint
    // does.
    void Update(const FormulaSystem& model) {
        Picture.Update(model);
        const QRect changed = Picture.TakeChangedArea();
        if (changed.isEmpty())
            return;
        Copied += static_cast<int64_t>(changed.width()) * changed.height();
        QPainter painter(&Screen);
        painter.drawImage(changed.topLeft(), Picture.Picture(), changed);
    }

    PlotPicture Picture;
    QImage Screen;
    int64_t Copied = 0; // pixels copied to the window
};

// The values window's viewport: after each call its visible value lines are erased and drawn
// again, as the window's paint does.
struct ValuesWindowStandIn {
    static constexpr int VisibleLines = 25;
    ValuesWindowStandIn()
        : Screen(250, VisibleLines * QFontMetrics(QFont()).height(), QImage::Format_RGB32),
          LineHeight(QFontMetrics(QFont()).height()) {}
    void Update(const FormulaSystem& model) {
        QPainter painter(&Screen);
        painter.fillRect(Screen.rect(), Qt::white);
        painter.setBackgroundMode(Qt::TransparentMode);
        painter.setPen(Qt::black);
        const int ascent = painter.fontMetrics().ascent();
        const int lines = std::min(VisibleLines, ValuePartLineCount(model));
        for (int line = 0; line < lines; ++line) {
            Line.clear();
            AppendValueLine(model, line, Line);
            // The names are ASCII: byte for character, as the window's conversion gives them.
            Text.resize(static_cast<qsizetype>(Line.size()));
            for (std::size_t i = 0; i < Line.size(); ++i)
                Text[static_cast<qsizetype>(i)] = QChar(static_cast<unsigned char>(Line[i]));
            painter.drawText(5, line * LineHeight + ascent, Text);
        }
    }
    QImage Screen;
    int LineHeight;
    std::string Line;
    QString Text;
};

// Four plot windows, each of two of the lattice's variables, and the values window.
struct SimulatorWindows {
    explicit SimulatorWindows(int plots) {
        for (int k = 0; k < plots; ++k)
            Plots.push_back(std::make_unique<PlotWindowStandIn>(
                Pens, static_cast<int16_t>(2 * k + 1), static_cast<int16_t>(2 * k + 2), 400, 300));
    }
    void Update(const FormulaSystem& model) {
        for (auto& window : Plots)
            window->Update(model);
        if (Values)
            Values->Update(model);
    }
    int64_t PixelsDrawn() const {
        int64_t pixels = 0;
        for (const auto& window : Plots)
            pixels += window->Picture.PixelsDrawn();
        return pixels;
    }
    TrajectoryPens Pens;
    std::vector<std::unique_ptr<PlotWindowStandIn>> Plots;
    std::unique_ptr<ValuesWindowStandIn> Values;
};

std::unique_ptr<FormulaSystem> SimulatedLattice(EngineKind engine) {
    auto model = LogisticLattice(1000);
    model->SelectEngine(engine);
    model->ColorCount = 7;
    model->ColorStepInterval = 10;
    return model;
}

void BM_TickLattice1000WithPlots(benchmark::State& state) {
    NeedPictures();
    // The engine the simulator runs.
    const auto model = SimulatedLattice(FastestEngine());
    SimulatorWindows windows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        model->Step();
        windows.Update(*model);
    }
    state.counters["pixels_per_update"] =
        windows.Plots.empty() ? 0.0
                              : static_cast<double>(windows.PixelsDrawn()) /
                                    static_cast<double>(state.iterations() * windows.Plots.size());
}
BENCHMARK(BM_TickLattice1000WithPlots)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

// The bare engine call and the tick with four plot windows and the values window, timed in
// turn on two copies of the same model, so that both see the same machine at the same moment.
// ratio = tick / bare; plots_us and values_us are the windows' parts of the tick. Arg 0 runs
// the compiled program, 1 native code.
void BM_TickRatio(benchmark::State& state) {
    NeedPictures();
    const EngineKind engine = state.range(0) == 0 ? EngineKind::Compiled : EngineKind::Jit;
    const auto bare = SimulatedLattice(engine);
    const auto shown = SimulatedLattice(engine);
    if (shown->ActiveEngine() != engine) {
        state.SkipWithError("engine not available");
        return;
    }
    SimulatorWindows windows(4);
    windows.Values = std::make_unique<ValuesWindowStandIn>();
    using Clock = std::chrono::steady_clock;
    Clock::duration bareTime{};
    Clock::duration tickTime{};
    Clock::duration plotsTime{};
    Clock::duration valuesTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        bare->Step();
        const auto t1 = Clock::now();
        shown->Step();
        const auto t2 = Clock::now();
        for (auto& window : windows.Plots)
            window->Update(*shown);
        const auto t3 = Clock::now();
        windows.Values->Update(*shown);
        const auto t4 = Clock::now();
        bareTime += t1 - t0;
        tickTime += t4 - t1;
        plotsTime += t3 - t2;
        valuesTime += t4 - t3;
    }
    const auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() /
               static_cast<double>(state.iterations());
    };
    state.SetLabel(std::string(EngineKindName(engine)));
    state.counters["bare_us"] = us(bareTime);
    state.counters["tick_us"] = us(tickTime);
    int64_t copied = 0;
    for (const auto& window : windows.Plots)
        copied += window->Copied;
    state.counters["copied_per_update"] =
        static_cast<double>(copied) /
        static_cast<double>(state.iterations() * windows.Plots.size());
    state.counters["pixels_per_update"] =
        static_cast<double>(windows.PixelsDrawn()) /
        static_cast<double>(state.iterations() * windows.Plots.size());
    state.counters["plots_us"] = us(plotsTime);
    state.counters["values_us"] = us(valuesTime);
    state.counters["ratio"] = us(tickTime) / us(bareTime);
}
BENCHMARK(BM_TickRatio)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The points of one engine call drawn into pictures of the given width and height: the work
// follows the lines drawn, not the picture's size.
void BM_PlotUpdateOnly(benchmark::State& state) {
    NeedPictures();
    const auto model = HenonMap();
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    TrajectoryPens pens;
    PlotPicture picture(pens, 1, 2, -1.5f, 1.5f, -0.45f, 0.45f);
    picture.MeasureClientArea(width, height);
    for (auto _ : state) {
        state.PauseTiming();
        model->Step();
        state.ResumeTiming();
        picture.Update(*model);
    }
    state.counters["pixels_per_update"] =
        static_cast<double>(picture.PixelsDrawn()) / static_cast<double>(state.iterations());
    // The same rate for both sizes: the time follows the pixels drawn.
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(picture.PixelsDrawn()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlotUpdateOnly)->Args({400, 300})->Args({1600, 1200})->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace zorv::bench

#endif
