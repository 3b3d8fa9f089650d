// plane: a measure of the run at every point of a grid of two varied values.

#include "analysis/FamilyPoints.h"
#include "explore/Commands.h"
#include "explore/ExplorePictures.h"
#include "explore/SweepRuns.h"

#include "model/RealText.h"

#include <cmath>
#include <memory>

namespace zorv {

namespace {

constexpr uint64_t DefaultTransient = 1000;
// Every point is a run of its own, so the default is shorter than a single estimate's.
constexpr uint64_t DefaultSteps = 1000;
constexpr int DefaultMaxPeriod = 64;
constexpr double DefaultTolerance = 1e-5;

const char* MeasureName(PlaneMeasure measure) {
    switch (measure) {
    case PlaneMeasure::Lyapunov:
        return "lyapunov";
    case PlaneMeasure::Period:
        return "period";
    case PlaneMeasure::Escape:
        return "escape";
    }
    return "";
}

std::string MeasureText(PlaneMeasure measure, double value) {
    if (std::isnan(value))
        return {};
    if (measure == PlaneMeasure::Lyapunov)
        return DoubleText(value);
    return std::to_string(static_cast<uint64_t>(value));
}

} // namespace

int RunPlane(CommandContext& context) {
    const ExploreOptions& options = context.Options;
    const PlaneMeasure measure = *options.Measure;
    const VaryPlan& first = context.Vary[0];
    const VaryPlan& second = context.Vary[1];
    const std::size_t columns = first.Count;
    const std::size_t rows = second.Count;
    const std::size_t count = columns * rows;

    PlaneSettings settings;
    settings.Measure = measure;
    settings.Transient = options.Transient.value_or(DefaultTransient);
    settings.Steps = options.Steps.value_or(DefaultSteps);
    settings.MaxPeriod = options.MaxPeriod.value_or(DefaultMaxPeriod);
    settings.Tolerance = options.Tolerance.value_or(DefaultTolerance);

    std::vector<float> xs(columns);
    std::vector<float> ys(rows);
    for (std::size_t i = 0; i < columns; ++i)
        xs[i] = first.ValueAt(i);
    for (std::size_t j = 0; j < rows; ++j)
        ys[j] = second.ValueAt(j);
    std::vector<double> values(count, 0.0);

    int status = ExitStatus::Done;
    std::unique_ptr<CsvOutput> csv = context.OpenCsv(status);
    if (status != ExitStatus::Done)
        return status;
    if (csv)
        csv->Write(first.Name + "," + second.Name + "," + MeasureName(measure) + "\n");

    RunFamily family(context.Model, context.Threads);
    std::vector<std::unique_ptr<PlaneMeasurer>> measurers(family.ThreadCount());
    family.OnEveryWorker([&](unsigned w, FormulaSystem& model) {
        measurers[w] = std::make_unique<PlaneMeasurer>(model, settings);
    });
    // Points in the order of the CSV: NAME2 outer, NAME1 inner.
    status = SweepRuns(
        context, family, "plane", count, csv,
        [&](FormulaSystem&, std::size_t k, unsigned worker) {
            values[k] = measurers[worker]->AtPoint(first.Target, xs[k % columns], second.Target,
                                                   ys[k / columns], &InterruptRequested);
        },
        [&](std::size_t from, std::size_t end) {
            std::string text;
            for (std::size_t k = from; k < end; ++k)
                text += RealText(xs[k % columns]) + "," + RealText(ys[k / columns]) + "," +
                        MeasureText(measure, values[k]) + "\n";
            return text;
        });
    if (status != ExitStatus::Done || !options.PngFile)
        return status;
    PictureRanges ranges{xs.front(), xs.back(), ys.front(), ys.back()};
    if (!(ranges.XFrom < ranges.XTo)) {
        ranges.XFrom -= 0.5f;
        ranges.XTo += 0.5f;
    }
    if (!(ranges.YFrom < ranges.YTo)) {
        ranges.YFrom -= 0.5f;
        ranges.YTo += 0.5f;
    }
    return context.SavePng(
        PlanePicture(options.Width, options.Height, ranges, columns, rows, values, measure));
}

} // namespace zorv
