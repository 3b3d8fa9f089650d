// plane: a measure of the run at every point of a grid of two varied values.

#include "analysis/FamilyPoints.h"
#include "explore/Commands.h"
#include "explore/ExplorePictures.h"
#include "explore/SweepRuns.h"

#include "model/RealText.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace zorv {

namespace {

constexpr uint64_t DefaultTransient = 1000;
// Every point is a run of its own, so the default is shorter than a single estimate's.
constexpr uint64_t DefaultSteps = 1000;
constexpr int DefaultMaxPeriod = 64;
constexpr double DefaultTolerance = 1e-5;
// Chunks a worker may run ahead of the CSV: enough that uneven points keep every worker busy.
constexpr unsigned RingChunksPerWorker = 4;

std::string MeasureText(PlaneMeasure measure, double value) {
    if (std::isnan(value))
        return {};
    if (measure == PlaneMeasure::Lyapunov)
        return DoubleText(value);
    return std::to_string(static_cast<uint64_t>(value));
}

} // namespace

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

    const auto x = [&](std::size_t k) { return first.ValueAt(k % columns); };
    const auto y = [&](std::size_t k) { return second.ValueAt(k / columns); };
    context.Holds =
        "a plane of " + std::to_string(columns) + "x" + std::to_string(rows) + " points";

    // The picture needs every point's measure; the CSV alone only those of the chunks in work,
    // in a ring that each chunk's rows leave as soon as they are written.
    const bool held = options.PngFile.has_value();
    std::vector<double> values;
    if (held)
        values.assign(count, 0.0);

    int status = ExitStatus::Done;
    std::unique_ptr<CsvOutput> csv = context.OpenCsv(status);
    if (status != ExitStatus::Done)
        return status;
    if (csv)
        csv->Write(first.Name + "," + second.Name + "," + MeasureName(measure) + "\n");

    RunFamily family(context.Model, context.Threads);
    const auto measurers = family.MakeOnEveryWorker(
        [&](FormulaSystem& model) { return std::make_unique<PlaneMeasurer>(model, settings); });
    const std::size_t ahead = held ? 0 : std::size_t{RingChunksPerWorker} * family.ThreadCount();
    if (!held)
        values.assign(std::min(count, ahead * SweepChunkSize(family, count)), 0.0);
    const auto slot = [&](std::size_t k) -> double& { return values[k % values.size()]; };
    // Points in the order of the CSV: NAME2 outer, NAME1 inner.
    status = SweepRuns(
        context, family, "plane", count, csv,
        [&](FormulaSystem&, std::size_t k, unsigned worker) {
            slot(k) = measurers[worker]->AtPoint(first.Target, x(k), second.Target, y(k),
                                                 &InterruptRequested);
        },
        [&](std::size_t from, std::size_t end) {
            std::string text;
            for (std::size_t k = from; k < end; ++k)
                text += RealText(x(k)) + "," + RealText(y(k)) + "," +
                        MeasureText(measure, slot(k)) + "\n";
            return text;
        },
        ahead);
    if (status != ExitStatus::Done || !options.PngFile)
        return status;
    PictureRanges ranges{x(0), x(columns - 1), y(0), y(count - 1)};
    if (!(ranges.XFrom < ranges.XTo)) {
        ranges.XFrom -= 0.5f;
        ranges.XTo += 0.5f;
    }
    if (!(ranges.YFrom < ranges.YTo)) {
        ranges.YFrom -= 0.5f;
        ranges.YTo += 0.5f;
    }
    return context.SavePng([&] {
        return PlanePicture(options.Width, options.Height, ranges, columns, rows, values, measure);
    });
}

} // namespace zorv
