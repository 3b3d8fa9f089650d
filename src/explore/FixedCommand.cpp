// fixed: fixed points of the map and of its iterates, each once with its least period, its
// multipliers and whether it is stable.

#include "analysis/FixedPoints.h"
#include "explore/Commands.h"
#include "explore/Progress.h"

#include <memory>

namespace zorv {

namespace {

std::string Header(const FormulaSystem& model, bool orbits) {
    std::string header = orbits ? "period,orbit" : "period";
    for (int16_t i = 1; i <= model.VarCount; ++i)
        header += "," + model.VarNames[static_cast<std::size_t>(i)];
    for (int16_t i = 1; i <= model.VarCount; ++i) {
        const std::string m = "multiplier" + std::to_string(i);
        header += "," + m + "_re," + m + "_im";
    }
    return header + ",stable\n";
}

std::string Row(const PeriodicPoint& point, int n, bool orbits) {
    std::string row = std::to_string(point.Period);
    if (orbits)
        row += "," + std::to_string(point.Orbit);
    for (const double x : point.State)
        row += "," + DoubleText(x);
    for (int i = 0; i < n; ++i) {
        if (static_cast<std::size_t>(i) < point.Multipliers.size())
            row += "," + DoubleText(point.Multipliers[static_cast<std::size_t>(i)].real()) + "," +
                   DoubleText(point.Multipliers[static_cast<std::size_t>(i)].imag());
        else
            row += ",,";
    }
    return row + (point.Stable ? ",1\n" : ",0\n");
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
    // In blocks of whole rows, so that a write that fails leaves the rows before it.
    std::string text = Header(context.Model, options.Orbits);
    for (const PeriodicPoint& point : points) {
        text += Row(point, context.Model.VarCount, options.Orbits);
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
