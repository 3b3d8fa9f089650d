// fixed: fixed points of the map and of its iterates, each once with its least period, its
// multipliers and whether it is stable.

#include "analysis/FixedPoints.h"
#include "analysis/PeriodicPointRows.h"
#include "explore/Commands.h"
#include "explore/Progress.h"

#include <memory>

namespace zorv {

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
    // In blocks of whole rows, so that a write that fails leaves the rows before it.
    std::string text = PeriodicPointHeader(context.Model, options.Orbits);
    for (const PeriodicPoint& point : points) {
        text += PeriodicPointRow(point, context.Model.VarCount, options.Orbits);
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
