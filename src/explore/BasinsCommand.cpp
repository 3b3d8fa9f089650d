// basins: every start of a grid of start values labelled by the attractor its orbit settles
// on, escape or undefined; the attractors listed with a point of each and their share.

#include "analysis/Sweeps.h"
#include "explore/Commands.h"
#include "explore/ExplorePictures.h"
#include "explore/Progress.h"
#include "model/RealText.h"

#include <memory>

namespace zorv {

namespace {

std::string LabelText(int32_t label) {
    return std::to_string(label);
}

// The share is taken of the whole grid, so 25 starts of a grid of 100 give 0.25, whether the rest
// settled, escaped or stayed undefined.
std::string ShareText(uint64_t starts, std::size_t count) {
    return DoubleText(static_cast<double>(starts) / static_cast<double>(count));
}

// attractor,period,VAR1,...,VARn,starts,share: the attractors in their order, then escape and
// undefined.
std::string AttractorList(const FormulaSystem& model, const BasinAtlas::Labelled& found,
                          std::size_t count) {
    std::string text = "attractor,period";
    for (int16_t i = 1; i <= model.VarCount; ++i)
        text += "," + model.VarNames[static_cast<std::size_t>(i)];
    text += ",starts,share\n";
    for (std::size_t k = 0; k < found.Attractors.size(); ++k) {
        const BasinAttractor& attractor = found.Attractors[k];
        // Attractors are numbered from 1 in the order they are stored. A period of 0 or less
        // stands for an attractor without one, and the column then holds the word "chaotic"
        // instead of a number, which a reader of the list must expect.
        text += std::to_string(k + 1) + "," +
                (attractor.Period > 0 ? std::to_string(attractor.Period) : "chaotic");
        for (const double x : attractor.Point)
            text += "," + RealTextInPrecision(x, model.IsDouble());
        text += "," + std::to_string(attractor.Starts) + "," + ShareText(attractor.Starts, count) +
                "\n";
    }
    // One comma for each variable keeps these rows as wide as the header while period and point
    // stay empty. With two variables the row begins "escape,,,," and the count of starts lands in
    // the fifth column, under "starts".
    const std::string none(static_cast<std::size_t>(model.VarCount), ',');
    text += "escape," + none + "," + std::to_string(found.Escaped) + "," +
            ShareText(found.Escaped, count) + "\n";
    text += "undefined," + none + "," + std::to_string(found.Unsettled) + "," +
            ShareText(found.Unsettled, count) + "\n";
    return text;
}

// Gives a range of a single value some width: 2 to 2 becomes 1.5 to 2.5. An axis with one start,
// as from a range with a count of 1, comes here with both ends equal.
PictureRanges Widened(PictureRanges ranges) {
    if (!(ranges.XFrom < ranges.XTo)) {
        ranges.XFrom -= 0.5f;
        ranges.XTo += 0.5f;
    }
    if (!(ranges.YFrom < ranges.YTo)) {
        ranges.YFrom -= 0.5f;
        ranges.YTo += 0.5f;
    }
    return ranges;
}

} // namespace

int RunBasins(CommandContext& context) {
    const ExploreOptions& options = context.Options;
    BasinSettings settings;
    // An option that was not given leaves the default that BasinSettings itself carries, so the
    // defaults are kept in that one place.
    settings.Transient = options.Transient.value_or(settings.Transient);
    settings.Steps = options.Steps.value_or(settings.Steps);
    settings.MaxPeriod = options.MaxPeriod.value_or(settings.MaxPeriod);
    settings.Tolerance = options.Tolerance.value_or(settings.Tolerance);
    settings.Cells = static_cast<std::size_t>(options.Cells.value_or(settings.Cells));

    std::vector<VaryRange> starts(context.Vary.begin(), context.Vary.end());
    const std::size_t columns = context.Vary[0].Count;
    // With one range the grid is a single row, and the code below can treat both cases alike.
    const std::size_t rows = context.Vary.size() > 1 ? context.Vary[1].Count : 1;
    const std::size_t count = columns * rows;
    context.Holds = "basins of " + std::to_string(columns) + "x" + std::to_string(rows) + " starts";

    int status = ExitStatus::Done;
    // Opened before the sweep, so that a file that cannot be opened ends the command before the
    // long work. A null csv with status Done means that no CSV was asked for, so only the status
    // tells a failure.
    std::unique_ptr<CsvOutput> csv = context.OpenCsv(status);
    if (status != ExitStatus::Done)
        return status;

    ProgressLine progress(context.Err, !options.Quiet, "basins", count);
    SweepControl control;
    control.Threads = context.Threads;
    control.Stop = &InterruptRequested;
    // Shared by the two callbacks: the sweep's delivery callback moves it on, and KeepGoing shows
    // the last value again. Both hand back the result of Update, which tells the sweep whether to
    // go on.
    std::size_t done = 0;
    control.KeepGoing = [&] { return progress.Update(done); };
    const GridBasins grid =
        BasinsOfGrid(context.Model, std::move(starts), settings, control, [&](std::size_t end) {
            done = end;
            return progress.Update(done);
        });
    progress.Finish();
    // Looked at before the count of delivered starts, since a grid that ran out of memory may also
    // have fallen short and would then be told as interrupted.
    if (grid.Outcome.OutOfMemory)
        return context.CloseCsv(csv, context.NotEnoughMemory());
    // The attractors are known only once every start is done: a stopped grid writes no label.
    if (grid.Outcome.Delivered < count)
        return context.CloseCsv(csv, ExitStatus::Interrupted);

    const BasinAtlas::Labelled& found = grid.Labelled;
    context.Out << AttractorList(context.Model, found, count);
    if (csv) {
        const VaryPlan& x = context.Vary[0];
        const bool inDouble = context.Model.IsDouble();
        std::string text = x.Name;
        if (rows > 1 || context.Vary.size() > 1)
            text += "," + context.Vary[1].Name;
        text += ",basin\n";
        // Labels are stored row by row with the first variable running fastest: with 3 columns, k
        // = 4 is column 1 (4 % 3) of row 1 (4 / 3), both counted from 0.
        for (std::size_t k = 0; k < count; ++k) {
            text += RealTextInPrecision(x.ValueInPrecision(k % columns, inDouble), inDouble);
            if (context.Vary.size() > 1)
                text += "," +
                        RealTextInPrecision(context.Vary[1].ValueInPrecision(k / columns, inDouble),
                                            inDouble);
            text += "," + LabelText(found.Labels[k]) + "\n";
            // In blocks of whole rows, so that a write that fails leaves the rows before it.
            if (text.size() >= 65536) {
                if (!csv->Write(text))
                    break;
                text.clear();
            }
        }
        csv->Write(text);
    }
    // A CSV that did not end well decides the exit status, and no picture is drawn after it.
    status = context.CloseCsv(csv, ExitStatus::Done);
    if (status != ExitStatus::Done || !options.PngFile)
        return status;
    const bool plane = context.Vary.size() > 1;
    // The ranges run from the first start value to the last. Without a second range the vertical
    // axis is simply 0 to 1, filled by the one row.
    const PictureRanges ranges =
        Widened({context.Vary[0].ValueAt(0), context.Vary[0].ValueAt(columns - 1),
                 plane ? context.Vary[1].ValueAt(0) : 0.0f,
                 plane ? context.Vary[1].ValueAt(rows - 1) : 1.0f});
    // In the order of the attractors, so that the picture can match a period to its label.
    std::vector<int32_t> periods;
    for (const BasinAttractor& attractor : found.Attractors)
        periods.push_back(attractor.Period);
    return context.SavePng([&] {
        return BasinsPicture(options.Width, options.Height, ranges, columns, rows, found.Labels,
                             periods);
    });
}

} // namespace zorv
