// fixed: fixed points of the map and of its iterates, each once with its least period, its
// multipliers and whether it is stable; with --attractor whether it lies on the attractor of the
// start's orbit.

#include "analysis/FixedPoints.h"
#include "analysis/PeriodicPointRows.h"
#include "analysis/PeriodicPointsOnAttractor.h"
#include "explore/Commands.h"
#include "explore/Progress.h"

#include <memory>
#include <optional>
#include <vector>

namespace zorv {

namespace {

// Which points lie on the attractor of the start's orbit, the grid of its cells over the search
// box; nothing when interrupted. An orbit that settles on none is told.
std::optional<std::vector<bool>> OnAttractor(CommandContext& context,
                                             const FixedPointSettings& search,
                                             const std::vector<PeriodicPoint>& points) {
    const ExploreOptions& options = context.Options;
    BasinSettings settings = LoneAttractorSettings();
    settings.Transient = options.Transient.value_or(settings.Transient);
    settings.Steps = options.Steps.value_or(settings.Steps);
    settings.Cells = static_cast<std::size_t>(options.Cells.value_or(settings.Cells));
    settings.Tolerance = options.Tolerance.value_or(settings.Tolerance);
    std::optional<AttractorPoints> found =
        PeriodicPointsOnAttractor(context.Model, search, settings, points, &InterruptRequested);
    if (!found)
        return std::nullopt;
    if (found->Kind == BasinKind::Escape)
        context.Err << "warning: the start's orbit escapes: no point lies on an attractor\n";
    else if (found->Kind == BasinKind::Unsettled)
        context.Err << "warning: the start's orbit settles on no attractor within "
                    << settings.Transient + settings.Steps
                    << " iterations: no point is known to lie on one\n";
    return std::move(found->On);
}

} // namespace

int RunFixed(CommandContext& context) {
    const ExploreOptions& options = context.Options;
    FixedPointSettings settings;
    settings.MaxPeriod = options.MaxPeriod.value_or(settings.MaxPeriod);
    settings.Starts = static_cast<std::size_t>(options.Starts.value_or(settings.Starts));
    // With --orbits and no --starts given, rounds of starts until no new orbit appears.
    settings.RaiseStarts = options.Orbits && !options.Starts;
    settings.OrbitOrder = options.Orbits;
    context.Holds = "a search from " + std::to_string(settings.Starts) + " starts";
    std::optional<std::pair<double, double>> box;
    if (options.Box)
        box.emplace(options.Box->Low, options.Box->High);
    SetSearchBox(context.Model, box, settings);

    int status = ExitStatus::Done;
    std::unique_ptr<CsvOutput> csv;
    if (options.CsvFile) {
        csv = context.OpenCsv(status);
    } else {
        std::string unused;
        csv = CsvOutput::Open("-", context.Out, unused);
    }
    if (status != ExitStatus::Done)
        return status;

    ProgressLine progress(context.Err, !options.Quiet, "fixed", settings.Starts);
    bool stopped = false;
    const std::vector<PeriodicPoint> points = FindPeriodicPoints(
        context.Model, settings, context.Threads,
        [&](std::size_t done) {
            if (settings.RaiseStarts)
                progress.SetTotal(StartsRoundEnd(settings.Starts, done));
            return progress.Update(done);
        },
        &stopped);
    progress.Finish();
    // The points are known only once every start is done: an interrupted search writes none.
    if (stopped)
        return context.CloseCsv(csv, ExitStatus::Interrupted);
    std::vector<bool> onAttractor;
    if (options.Attractor) {
        std::optional<std::vector<bool>> on = OnAttractor(context, settings, points);
        if (!on)
            return context.CloseCsv(csv, ExitStatus::Interrupted);
        onAttractor = std::move(*on);
    }
    // In blocks of whole rows, so that a write that fails leaves the rows before it.
    std::string text = PeriodicPointHeader(context.Model, options.Orbits, options.Attractor);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const PeriodicPoint& point = points[k];
        text += PeriodicPointRow(point, context.Model.VarCount, options.Orbits,
                                 options.Attractor ? std::optional<bool>(onAttractor[k])
                                                   : std::nullopt);
        if (text.size() >= 65536) {
            if (!csv->Write(text))
                break;
            text.clear();
        }
    }
    csv->Write(text);
    return context.CloseCsv(csv, ExitStatus::Done);
}

} // namespace zorv
