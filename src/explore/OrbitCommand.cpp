// orbit: for each value of the varied constant or start value, the values of one variable
// after a transient, iteration by iteration, as the engine makes them.

#include "analysis/FamilyPoints.h"
#include "analysis/OrbitRows.h"
#include "explore/Commands.h"
#include "explore/ExplorePictures.h"
#include "explore/SweepRuns.h"
#include "model/RealText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zorv {

namespace {

// What the drawing code needs of a sweep: point k has its varied value in Params[k], and its
// recorded values start at k * Record in Sweep.Values.
struct OrbitResults {
    std::vector<float> Params;
    OrbitSweep Sweep;
    std::size_t Record = 0;
};

// Gives the axes of the picture: the ends of the varied range across, and up either --y-range or
// the span of the finite recorded values.
PictureRanges OrbitRanges(const CommandContext& context, const VaryPlan& vary,
                          const OrbitResults& results) {
    float xFrom = vary.ValueAt(0);
    float xTo = vary.ValueAt(vary.Count - 1);
    if (!(xFrom < xTo)) {
        xFrom -= 0.5f;
        xTo += 0.5f;
    }
    float low = 0.0f;
    float high = 1.0f;
    if (context.Options.YRange) {
        low = static_cast<float>(context.Options.YRange->Low);
        high = static_cast<float>(context.Options.YRange->High);
    } else {
        // The first finite value replaces the 0 to 1 default outright; merging it instead would
        // force 0 and 1 into every picture. The default remains when nothing finite was recorded.
        bool any = false;
        for (std::size_t k = 0; k < results.Params.size(); ++k) {
            // Counts[k] may be less than Record, and only that many values of the point are valid;
            // the rest of its block is skipped.
            for (uint32_t j = 0; j < results.Sweep.Counts[k]; ++j) {
                const float v = results.Sweep.Values[k * results.Record + j];
                if (!std::isfinite(v))
                    continue;
                low = any ? std::min(low, v) : v;
                high = any ? std::max(high, v) : v;
                any = true;
            }
        }
    }
    // Needed when all values are equal, such as an orbit resting at 2, which gives 1.5 to 2.5. It
    // also catches a --y-range whose bounds become equal once they are floats.
    if (!(low < high)) {
        low -= 0.5f;
        high += 0.5f;
    }
    return {xFrom, xTo, low, high};
}

// The rows of points [first, end) of a sweep of several variables, starts or directions:
// NAME[,direction][,start],step,VAR...
std::string ManyRows(const OrbitSweep& sweep, const VaryPlan& vary, std::size_t first,
                     std::size_t end, std::size_t offset, int32_t startStep, uint64_t transient,
                     std::size_t record, bool directions, bool starts) {
    std::string rows;
    const std::size_t vars = sweep.VarCount();
    for (std::size_t k = first; k < end; ++k) {
        // Counts and values are stored by slot, while the varied value, direction and start are
        // asked for by the point's own number k.
        const std::size_t slot = offset + (k - first);
        // Built once per point, since these leading columns are the same for all of its steps. The
        // order must match the header written in RunManyOrbits.
        std::string head =
            RealTextInPrecision(vary.ValueInPrecision(sweep.ValueIndex(k), sweep.IsDouble()),
                                sweep.IsDouble()) +
            ",";
        if (directions)
            head += sweep.Down(k) ? "down," : "up,";
        if (starts)
            head += std::to_string(sweep.StartOf(k)) + ",";
        // A point that recorded nothing gives no rows at all.
        for (uint32_t j = 0; j < sweep.Counts[slot]; ++j) {
            rows += head;
            // Steps are counted past the transient: with a transient of 1000 the first recorded
            // value, j = 0, is 1001 steps after the start step.
            rows += std::to_string(
                FormulaSystem::StepsAfter(startStep, static_cast<int64_t>(transient + j + 1)));
            for (std::size_t v = 0; v < vars; ++v) {
                // Ordered by point, then step, then variable. With 100 recorded steps and 2
                // variables, slot 3, step 5, variable 1 is at (300 + 5) * 2 + 1 = 611.
                const std::size_t at = (slot * record + j) * vars + v;
                rows += "," + (sweep.IsDouble() ? DoubleRealText(sweep.DoubleValues[at])
                                                : RealText(sweep.Values[at]));
            }
            rows += '\n';
        }
    }
    return rows;
}

// The picture of variable shown (its index among the recorded ones) of a sweep of several
// variables, starts or directions: a density, or the way up and down in two colours.
std::string ManyOrbitsPicture(const CommandContext& context, const OrbitSweep& sweep,
                              std::size_t shown, std::size_t record, bool both) {
    const ExploreOptions& options = context.Options;
    const VaryPlan& vary = context.Vary[0];
    const std::size_t vars = sweep.VarCount();
    const auto part = [&] {
        return OrbitResults{{}, OrbitSweep(context.Model, vary, int16_t{1}, {}, true), record};
    };
    std::array<OrbitResults, 2> sweeps{part(), part()};
    OrbitResults all = part();
    for (std::size_t k = 0; k < sweep.Points(); ++k) {
        // Each point goes into the set for its direction and into the full set. Without both
        // directions everything lands in the first set, which is then not drawn.
        for (OrbitResults* into : {&sweeps[both && sweep.Down(k) ? 1 : 0], &all}) {
            into->Params.push_back(vary.ValueAt(sweep.ValueIndex(k)));
            into->Sweep.Counts.push_back(sweep.Counts[k]);
            // Copies the whole block, including places beyond the point's count, so that each
            // point keeps a stride of exactly record values.
            for (std::size_t j = 0; j < record; ++j)
                into->Sweep.Values.push_back(sweep.Values[(k * record + j) * vars + shown]);
        }
    }
    // Measured over both directions together, so that the way up and the way down are drawn on the
    // same axes.
    const PictureRanges ranges = OrbitRanges(context, vary, all);
    if (!both)
        return OrbitPicture(options.Width, options.Height, ranges, all.Params, all.Sweep.Counts,
                            all.Sweep.Values, record);
    return HysteresisPicture(options.Width, options.Height, ranges,
                             {sweeps[0].Params, sweeps[0].Sweep.Counts, sweeps[0].Sweep.Values},
                             {sweeps[1].Params, sweeps[1].Sweep.Counts, sweeps[1].Sweep.Values},
                             record);
}

// Handles what RunOrbit does not count as plain: several variables, starts, a start box or a
// carried state. Rows and pictures both read the one sweep, which holds all variables side by
// side.
int RunManyOrbits(CommandContext& context, const std::vector<std::string>& names,
                  const std::vector<int16_t>& vars, const OrbitSettings& settings) {
    const ExploreOptions& options = context.Options;
    const VaryPlan& vary = context.Vary[0];
    const bool both = settings.Carry == OrbitCarry::Both;
    // The start column appears when either option was given, even if there is only one start.
    const bool starts = options.Starts || options.StartBox;
    OrbitSweep sweep(context.Model, vary, vars, settings);
    const std::size_t points = sweep.Points();
    context.Holds = "an orbit diagram of " + std::to_string(points) + "x" +
                    std::to_string(settings.Record * vars.size()) + " values";

    int status = ExitStatus::Done;
    std::unique_ptr<CsvOutput> csv = context.OpenCsv(status);
    if (status != ExitStatus::Done)
        return status;
    if (csv) {
        std::string header =
            vary.Name + (both ? ",direction" : "") + (starts ? ",start" : "") + ",step";
        for (const std::string& name : names)
            header += "," + name;
        csv->Write(header + "\n");
    }
    const int32_t startStep = context.Model.StartStep;
    const bool carried = settings.Carry != OrbitCarry::None;
    // A carried sweep is delivered by its chains of runs: its rows follow the last one.
    const std::size_t delivered = carried ? sweep.Starts() : points;
    // The chunks count chains of runs when the state is carried, and points otherwise, so the
    // callback may use First and End as point numbers only in the second case.
    status = SweepRuns(context, sweep, "orbit", delivered, csv, [&](const SweepChunk& chunk) {
        if (!carried)
            return ManyRows(sweep, vary, chunk.First, chunk.End, chunk.Offset, startStep,
                            settings.Transient, settings.Record, both, starts);
        // An earlier chunk of a carried sweep writes nothing; the last one, whose End reaches the
        // total, writes the rows of all points from slot 0.
        if (chunk.End < delivered)
            return std::string();
        return ManyRows(sweep, vary, 0, points, 0, startStep, settings.Transient, settings.Record,
                        both, starts);
    });
    if (status != ExitStatus::Done || !options.PngFile)
        return status;

    for (const auto& [file, name] : OrbitPictureFiles(options)) {
        // The position of the name in the list is also the position of its value within each
        // recorded step, which is what ManyOrbitsPicture needs.
        const auto shown =
            static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
        // Each picture is drawn just before it is written, so they are not all held at once. A
        // failure stops the loop and leaves the files already written in place.
        status = context.SavePngAs(
            file, [&] { return ManyOrbitsPicture(context, sweep, shown, settings.Record, both); });
        if (status != ExitStatus::Done)
            return status;
    }
    return status;
}

} // namespace

// Relies on a --vary and a --plot being present: the first plan and the list of names are used
// without a test.
int RunOrbit(CommandContext& context) {
    const ExploreOptions& options = context.Options;
    const VaryPlan& vary = context.Vary[0];
    const std::vector<std::string> names = PlottedNames(*options.PlotVar);
    std::vector<int16_t> vars;
    // The lookup is dereferenced directly because CheckSettings has already refused a name that is
    // no variable.
    for (const std::string& name : names)
        vars.push_back(FindValueTarget(context.Model, name)->Index);
    OrbitSettings settings;
    settings.Transient = options.Transient.value_or(settings.Transient);
    settings.Record = static_cast<std::size_t>(options.Record.value_or(settings.Record));
    settings.Starts = static_cast<std::size_t>(options.Starts.value_or(settings.Starts));
    if (options.StartBox) {
        settings.StartBox = true;
        settings.BoxLow = options.StartBox->Low;
        settings.BoxHigh = options.StartBox->High;
    }
    settings.Carry = options.Carry.value_or(settings.Carry);
    // The plain case has one row source and one picture, and it alone offers the cycle columns and
    // the SVG. Giving --starts or --start-box leaves it, even for one start.
    const bool plain = vars.size() == 1 && !options.Starts && !options.StartBox &&
                       settings.Carry == OrbitCarry::None;
    if (!plain)
        return RunManyOrbits(context, names, vars, settings);
    const int16_t var = vars[0];
    const uint64_t transient = settings.Transient;
    context.Holds = "an orbit diagram of " + std::to_string(vary.Count) + "x" +
                    std::to_string(settings.Record) + " values";
    // Allocated in full before the CSV file is opened below, so running out of memory here creates
    // no file.
    OrbitResults results{std::vector<float>(vary.Count),
                         OrbitSweep(context.Model, vary, var, settings), settings.Record};
    for (std::size_t k = 0; k < vary.Count; ++k)
        results.Params[k] = vary.ValueAt(k);

    int status = ExitStatus::Done;
    std::unique_ptr<CsvOutput> csv = context.OpenCsv(status);
    if (status != ExitStatus::Done)
        return status;
    if (csv)
        csv->Write(OrbitCsvHeader(vary.Name, *options.PlotVar, options.Cycles));

    const int32_t startStep = context.Model.StartStep;
    status =
        SweepRuns(context, results.Sweep, "orbit", vary.Count, csv, [&](const SweepChunk& chunk) {
            return OrbitCsvRows(results.Sweep, vary, chunk, startStep, transient, results.Record,
                                options.Cycles);
        });
    if (status != ExitStatus::Done || !options.Pictures())
        return status;
    // The ranges are worked out inside the function, so that they are computed only when a picture
    // is drawn, after the sweep has filled the values.
    return context.SavePictures(vary.Name, *options.PlotVar, [&](const PictureStyle& style) {
        return OrbitPicture(options.Width, options.Height, OrbitRanges(context, vary, results),
                            results.Params, results.Sweep.Counts, results.Sweep.Values,
                            results.Record, style);
    });
}

} // namespace zorv
