// plane: a measure of the run at every point of a grid of two varied values.

#include "analysis/FamilyPoints.h"
#include "analysis/PlaneRows.h"
#include "explore/Commands.h"
#include "explore/ExplorePictures.h"
#include "explore/SweepRuns.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace zorv {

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
    settings.Transient = options.Transient.value_or(settings.Transient);
    settings.Steps = options.Steps.value_or(settings.Steps);
    settings.MaxPeriod = options.MaxPeriod.value_or(settings.MaxPeriod);
    settings.Tolerance = options.Tolerance.value_or(settings.Tolerance);

    context.Holds =
        "a plane of " + std::to_string(columns) + "x" + std::to_string(rows) + " points";

    // The picture needs every point's measure; the CSV alone only those of the chunks in work,
    // in a ring that each chunk's rows leave as soon as they are written.
    const bool held = options.Pictures();
    PlaneSweep sweep(context.Model, first, second, settings, !held);
    const auto x = [&](std::size_t k) { return sweep.XAt(k); };
    const auto y = [&](std::size_t k) { return sweep.YAt(k); };

    int status = ExitStatus::Done;
    std::unique_ptr<CsvOutput> csv = context.OpenCsv(status);
    if (status != ExitStatus::Done)
        return status;
    if (csv)
        csv->Write(PlaneCsvHeader(first.Name, second.Name, measure, options.Cycles));

    // Points in the order of the CSV: NAME2 outer, NAME1 inner.
    status = SweepRuns(context, sweep, "plane", count, csv, [&](const SweepChunk& chunk) {
        return PlaneCsvRows(sweep, measure, chunk, options.Cycles);
    });
    if (status != ExitStatus::Done || !options.Pictures())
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
    return context.SavePictures(first.Name, second.Name, [&](const PictureStyle& style) {
        return PlanePicture(options.Width, options.Height, ranges, columns, rows, sweep.Values,
                            measure, style);
    });
}

} // namespace zorv
