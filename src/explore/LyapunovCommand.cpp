// lyapunov: the exponents along the model's own trajectory, once or for every value of a
// varied constant or start value.

#include "analysis/Ensemble.h"
#include "analysis/FamilyPoints.h"
#include "cli/CycleLines.h"
#include "explore/Commands.h"
#include "explore/ExplorePictures.h"
#include "explore/Progress.h"
#include "explore/SweepRuns.h"
#include "model/RealText.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace zorv {

namespace {

// Options that were not given keep the defaults of LyapunovSettings. The number of directions is
// all variables with --spectrum, which wins over --exponents, else the number asked for, else 1.
LyapunovSettings Settings(const CommandContext& context) {
    LyapunovSettings settings;
    settings.Transient = context.Options.Transient.value_or(settings.Transient);
    settings.Steps = context.Options.Steps.value_or(settings.Steps);
    settings.Directions = context.Options.Spectrum
                              ? context.Model.VarCount
                              : static_cast<int>(context.Options.Exponents.value_or(1));
    return settings;
}

// "lambda1 0.41922...", then "sum", "kaplan-yorke" with the spectrum, and the step at
// which the trajectory became undefined.
int PrintExponents(CommandContext& context, const LyapunovSettings& settings) {
    // The total covers the transient as well, because the callback below reports iterations made
    // from the very start of the run.
    ProgressLine progress(context.Err, !context.Options.Quiet, "lyapunov",
                          settings.Transient + settings.Steps);
    const RunExponents run = ExponentsOfRun(context.Model, settings, &InterruptRequested,
                                            [&](uint64_t made) { return progress.Update(made); });
    progress.Finish();
    const LyapunovEstimate& estimate = run.Estimate;
    const std::vector<double>& exponents = run.Values;
    // Tested before anything is printed, so an interrupted run leaves no partial figures on
    // standard output.
    if (estimate.Stopped)
        return ExitStatus::Interrupted;
    // Adds only the exponents that were computed: with --exponents 2 on a model of three variables
    // it is the sum of two.
    double sum = 0.0;
    for (std::size_t i = 0; i < exponents.size(); ++i) {
        context.Out << "lambda" << i + 1 << ' ' << DoubleText(exponents[i]) << '\n';
        sum += exponents[i];
    }
    context.Out << "sum " << DoubleText(sum) << '\n';
    if (context.Options.Spectrum)
        context.Out << "kaplan-yorke " << DoubleText(KaplanYorkeDimension(exponents)) << '\n';
    // An undefined trajectory is a result and not a failure: the figures above are still printed
    // and the status stays Done.
    if (estimate.Undefined)
        context.Out << "undefined at step " << estimate.UndefinedAtStep << '\n';
    // Goes to the error stream, which keeps standard output to the results alone.
    if (run.Cycle)
        context.Err << CycleWarningLine(*run.Cycle, context.Model.Real) << '\n';
    return ExitStatus::Done;
}

// Per exponent "lambda1 MEAN stderr SE" over the starts, then "sum", "kaplan-yorke" of the
// means with the spectrum, and "starts COUNTED of K".
int PrintEnsemble(CommandContext& context, const LyapunovSettings& settings) {
    EnsembleSettings ensemble;
    ensemble.Starts = static_cast<std::size_t>(*context.Options.Ensemble);
    ensemble.Spread = context.Options.Spread.value_or(ensemble.Spread);
    ProgressLine progress(context.Err, !context.Options.Quiet, "lyapunov", ensemble.Starts);
    // Shared between the two sides: EnsembleExponents gets its address, and the KeepGoing callback
    // reads it to move the progress line.
    std::size_t done = 0;
    SweepControl control;
    control.Threads = context.Threads;
    control.Stop = &InterruptRequested;
    control.KeepGoing = [&] { return progress.Update(done); };
    const EnsembleEstimate estimate =
        EnsembleExponents(context.Model, settings, ensemble, control, &done);
    progress.Finish();
    if (estimate.OutOfMemory)
        return context.NotEnoughMemory();
    if (estimate.Stopped)
        return ExitStatus::Interrupted;
    double sum = 0.0;
    for (std::size_t i = 0; i < estimate.Means.size(); ++i) {
        context.Out << "lambda" << i + 1 << ' ' << DoubleText(estimate.Means[i]) << " stderr "
                    << DoubleText(estimate.StandardErrors[i]) << '\n';
        sum += estimate.Means[i];
    }
    context.Out << "sum " << DoubleText(sum) << '\n';
    if (context.Options.Spectrum)
        context.Out << "kaplan-yorke " << DoubleText(KaplanYorkeDimension(estimate.Means)) << '\n';
    // The two numbers can differ, so a reader can see how many starts the means above rest on.
    context.Out << "starts " << estimate.Counted << " of " << ensemble.Starts << '\n';
    if (estimate.Cycles > 0)
        context.Err << CycleCountLine(estimate.Cycles, ensemble.Starts, "starts",
                                      context.Model.Real)
                    << '\n';
    return ExitStatus::Done;
}

// Computes the exponents chunk by chunk while the rows are written, then draws the first exponent
// of each point. The set-up order is deliberate: the arrays are made before the CSV file is
// created.
int SweepExponents(CommandContext& context, const LyapunovSettings& settings) {
    const ExploreOptions& options = context.Options;
    const VaryPlan& vary = context.Vary[0];
    context.Holds = "the exponents of " + std::to_string(vary.Count) + " points";
    std::vector<float> params(vary.Count);
    for (std::size_t k = 0; k < vary.Count; ++k)
        params[k] = vary.ValueAt(k);
    // A double-precision model's varied values are written in double; params are the
    // picture's.
    const bool inDouble = context.Model.IsDouble();
    // Each point's exponents as LyapunovOfPoint writes them: NaN where no iteration was averaged.
    ExponentSweep sweep(context.Model, vary, settings);
    // Taken from the sweep because it is the stride of Values: the exponents of one slot lie side
    // by side, the first one in front.
    const std::size_t directions = sweep.Directions;
    // A reference, not a copy: it is bound before the sweep has run and read once SweepRuns has
    // filled the values.
    const std::vector<double>& exponents = sweep.Values;

    int status = ExitStatus::Done;
    std::unique_ptr<CsvOutput> csv = context.OpenCsv(status);
    if (status != ExitStatus::Done)
        return status;
    if (csv) {
        std::string header = vary.Name;
        for (std::size_t i = 0; i < directions; ++i)
            header += ",lambda" + std::to_string(i + 1);
        csv->Write(header + CycleHeader(options.Cycles) + "\n");
    }

    // Called with each finished chunk to turn it into text; it returns whole rows, as
    // CsvOutput::Write expects.
    status = SweepRuns(context, sweep, "lyapunov", vary.Count, csv, [&](const SweepChunk& chunk) {
        std::string rows;
        for (std::size_t k = chunk.First; k < chunk.End; ++k) {
            // Results are found by their place in the store, which may differ from the point's
            // number. With First 200, Offset 0 and 3 directions, point 205 is slot 5 and its
            // exponents are values 15 to 17.
            const std::size_t slot = chunk.Offset + (k - chunk.First);
            rows += RealTextInPrecision(vary.ValueInPrecision(k, inDouble), inDouble);
            for (std::size_t i = 0; i < directions; ++i) {
                const double e = exponents[slot * directions + i];
                rows += ',';
                // A NaN leaves the field empty but its comma is already written, so the columns of
                // the row stay aligned.
                if (!std::isnan(e))
                    rows += DoubleText(e);
            }
            if (options.Cycles)
                rows += CycleFields(true, sweep.Cycles[slot]);
            rows += '\n';
        }
        return rows;
    });
    if (status != ExitStatus::Done || !options.Pictures())
        return status;

    std::vector<double> largest(vary.Count);
    // Both ends start at zero, not at the first value, which is what keeps zero inside the range
    // even when all exponents have the same sign.
    double low = 0.0;
    double high = 0.0;
    for (std::size_t k = 0; k < vary.Count; ++k) {
        // Indexed by the point's number and not by a chunk slot, so drawing needs the results of
        // the whole sweep to be in Values.
        largest[k] = exponents[k * directions];
        // Infinite and NaN values stay in the curve's data but must not stretch the axis.
        if (std::isfinite(largest[k])) {
            low = std::min(low, largest[k]);
            high = std::max(high, largest[k]);
        }
    }
    // The zero line is always in the picture.
    const double margin = std::max(0.05 * (high - low), 1e-3);
    float xFrom = params.front();
    float xTo = params.back();
    // A sweep of one value, or one whose ends round to the same float, would have no width; a
    // single value of 3 is drawn from 2.5 to 3.5.
    if (!(xFrom < xTo)) {
        xFrom -= 0.5f;
        xTo += 0.5f;
    }
    const PictureRanges ranges{xFrom, xTo, static_cast<float>(low - margin),
                               static_cast<float>(high + margin)};
    return context.SavePictures(vary.Name, "lambda1", [&](const PictureStyle& style) {
        return LinePicture(options.Width, options.Height, ranges, params, largest, style);
    });
}

} // namespace

// The count given with --exponents is checked here because it depends on the model, and before it
// is narrowed to int in Settings.
int RunLyapunov(CommandContext& context) {
    if (context.Options.Exponents &&
        *context.Options.Exponents > static_cast<uint64_t>(context.Model.VarCount))
        return context.Refuse("--exponents: the model has " +
                              std::to_string(context.Model.VarCount) +
                              (context.Model.VarCount == 1 ? " variable" : " variables"));
    const LyapunovSettings settings = Settings(context);
    // Tested before Vary, so an ensemble run never reaches the sweep.
    if (context.Options.Ensemble)
        return PrintEnsemble(context, settings);
    if (context.Vary.empty())
        return PrintExponents(context, settings);
    return SweepExponents(context, settings);
}

} // namespace zorv
