// A tick of a run with plot windows costs the engine call, the new points (at most ten lines
// per picture, however large the picture) and one copy of each picture to its window. The
// lattice of a thousand variables runs with no plot and with four; the updates alone are
// measured on a small and a large picture, whose cost must not differ much.

#ifdef ZORV_HAS_PICTURE

#include "BenchModels.h"
#include "batch/BatchPlot.h"
#include "views/picture/PlotPicture.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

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
    // UM_UPDATE: the new points, then the picture copied to the window once.
    void Update(const FormulaSystem& model) {
        Picture.Update(model);
        QPainter painter(&Screen);
        painter.drawImage(0, 0, Picture.Picture());
    }

    PlotPicture Picture;
    QImage Screen;
};

void BM_TickLattice1000WithPlots(benchmark::State& state) {
    NeedPictures();
    const auto model = LogisticLattice(1000);
    // The engine the simulator runs.
    model->SelectEngine(FormulaSystem::EngineForNewModels());
    model->ColorCount = 7;
    model->ColorStepInterval = 10;
    TrajectoryPens pens;
    std::vector<std::unique_ptr<PlotWindowStandIn>> windows;
    for (int k = 0; k < state.range(0); ++k)
        windows.push_back(std::make_unique<PlotWindowStandIn>(
            pens, static_cast<int16_t>(2 * k + 1), static_cast<int16_t>(2 * k + 2), 400, 300));
    for (auto _ : state) {
        model->Step();
        for (auto& window : windows)
            window->Update(*model);
    }
    int64_t pixels = 0;
    for (auto& window : windows)
        pixels += window->Picture.PixelsDrawn();
    state.counters["pixels_per_update"] =
        windows.empty() ? 0.0
                        : static_cast<double>(pixels) /
                              static_cast<double>(state.iterations() * windows.size());
}
BENCHMARK(BM_TickLattice1000WithPlots)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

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
