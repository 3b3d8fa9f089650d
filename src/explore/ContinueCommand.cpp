// continue: the fixed points and cycles of the map followed along a constant, in double, with
// the special points on them and, with --switch-at-pd, the cascades of doubled cycles.

#include "analysis/Continuation.h"
#include "analysis/FamilyPoints.h"
#include "analysis/ParameterMap.h"
#include "explore/BranchSettings.h"
#include "explore/Commands.h"
#include "explore/ExplorePictures.h"
#include "explore/Progress.h"
#include "explore/SweepRuns.h"

#include <complex>
#include <memory>

namespace zorv {

namespace {

// The sign comes from signbit and the digits from fabs, so a negative part never prints as "+-"
// and a negative zero keeps its minus: real -1 with imaginary -0.5 gives "-1-0.5i".
std::string ComplexText(const std::complex<double>& value) {
    const double im = value.imag();
    return DoubleText(value.real()) + (std::signbit(im) ? "-" : "+") + DoubleText(std::fabs(im)) +
           "i";
}

// The column names, in the order in which Row writes its fields; a change to one needs the same
// change to the other. VarNames counts from 1. For two variables X and Y varied along r it gives
// branch,period,r,X,Y, then multiplier1_re to multiplier2_im, then stable,point.
std::string Header(const FormulaSystem& model, const std::string& parameter) {
    std::string header = "branch,period," + parameter;
    for (int16_t i = 1; i <= model.VarCount; ++i)
        header += "," + model.VarNames[static_cast<std::size_t>(i)];
    for (int16_t i = 1; i <= model.VarCount; ++i) {
        const std::string m = "multiplier" + std::to_string(i);
        header += "," + m + "_re," + m + "_im";
    }
    return header + ",stable,point\n";
}

// One CSV line for a point. Here n is the number of multiplier pairs the header has named,
// whatever number the point itself carries. Branches count from 0 in memory and from 1 in the
// text.
std::string Row(std::size_t branch, int period, const BranchPoint& point, int n) {
    std::string row = std::to_string(branch + 1) + "," + std::to_string(period) + "," +
                      DoubleText(point.Parameter);
    for (const double x : point.State)
        row += "," + DoubleText(x);
    for (int i = 0; i < n; ++i) {
        // A point with fewer multipliers than n leaves both fields of the missing pair empty, so
        // that stable and point stay in their own columns.
        if (static_cast<std::size_t>(i) < point.Multipliers.size())
            row += "," + DoubleText(point.Multipliers[static_cast<std::size_t>(i)].real()) + "," +
                   DoubleText(point.Multipliers[static_cast<std::size_t>(i)].imag());
        else
            row += ",,";
    }
    return row + (point.Stable ? ",1," : ",0,") + std::string(SpecialName(point.Kind)) + "\n";
}

// "PD r=3 X=0.666... multipliers -1+0i period=1 branch=1".
std::string SpecialLine(const FormulaSystem& model, const std::string& parameter,
                        const SpecialPoint& special, int period) {
    const BranchPoint& point = special.Point;
    std::string line =
        std::string(SpecialName(point.Kind)) + " " + parameter + "=" + DoubleText(point.Parameter);
    // State counts from 0 and VarNames from 1, hence the i + 1.
    for (std::size_t i = 0; i < point.State.size(); ++i)
        line += " " + model.VarNames[i + 1] + "=" + DoubleText(point.State[i]);
    // The angle is printed for a Neimark-Sacker point only.
    if (point.Kind == SpecialKind::NeimarkSacker)
        line += " angle=" + DoubleText(point.Angle);
    line += " multipliers";
    for (const std::complex<double>& m : point.Multipliers)
        line += " " + ComplexText(m);
    return line + " period=" + std::to_string(period) +
           " branch=" + std::to_string(special.Branch + 1) + "\n";
}

// The text for standard output: a line for each branch, with its special points directly under it,
// then the cascades. Special points come in one list for the whole result, so each branch picks
// out its own by Branch, which counts from 0 like b.
std::string Table(const FormulaSystem& model, const std::string& parameter,
                  const ContinuationResult& result) {
    std::string text;
    for (std::size_t b = 0; b < result.Branches.size(); ++b) {
        const Branch& branch = result.Branches[b];
        text += "branch " + std::to_string(b + 1) + " period=" + std::to_string(branch.Period) +
                " points=" + std::to_string(branch.Points.size());
        // A branch without points has no first or last parameter to read, so its line goes
        // straight on to the end.
        if (!branch.Points.empty())
            text += " from " + parameter + "=" + DoubleText(branch.Points.front().Parameter) +
                    " to " + parameter + "=" + DoubleText(branch.Points.back().Parameter);
        text += " end=" + std::string(BranchEndName(branch.End)) + "\n";
        for (const SpecialPoint& special : result.Special) {
            if (special.Branch == b)
                text += SpecialLine(model, parameter, special, branch.Period);
        }
    }
    // A cascade needs at least two flips to be listed; a single flip already stands among the
    // special points of its branch.
    for (const std::vector<double>& cascade : result.Cascades) {
        if (cascade.size() < 2)
            continue;
        text += "cascade";
        for (const double flip : cascade)
            text += " " + DoubleText(flip);
        text += "\n";
        // The ratios are numbered from delta1. When there are none, the cascade line stands alone.
        const std::vector<double> ratios = FeigenbaumRatios(cascade);
        for (std::size_t k = 0; k < ratios.size(); ++k)
            text += "delta" + std::to_string(k + 1) + " " + DoubleText(ratios[k]) + "\n";
    }
    return text;
}

// Every point of each branch's cycle against the parameter: a line for each of the P points
// of a cycle of period P, the images of the point continued.
std::vector<PictureBranch> PictureLines(const FormulaSystem& model,
                                        const ContinuationSettings& settings,
                                        const ContinuationResult& result, int16_t variable) {
    ParameterMap map(model, settings.Constant);
    std::vector<PictureBranch> lines;
    // The variable's index counts from 1, the state from 0.
    const auto shown = static_cast<std::size_t>(variable - 1);
    for (const Branch& branch : result.Branches) {
        const std::size_t first = lines.size();
        lines.resize(first + static_cast<std::size_t>(branch.Period));
        for (const BranchPoint& point : branch.Points) {
            std::vector<double> x = point.State;
            std::vector<double> next(x.size());
            // Each point continued adds one entry to each of the branch's P lines, so X, Y and
            // Stable stay parallel and the lines of one branch are equally long. Stability belongs
            // to the cycle, so its P points share it.
            for (int j = 0; j < branch.Period; ++j) {
                PictureBranch& line = lines[first + static_cast<std::size_t>(j)];
                line.X.push_back(point.Parameter);
                line.Y.push_back(x[shown]);
                line.Stable.push_back(point.Stable);
                // The image of the last point is not needed, as it would only close the cycle.
                // When Iterate returns false, x stays as it was and the remaining lines still get
                // their entry.
                if (j + 1 < branch.Period &&
                    map.Iterate(1, x.data(), point.Parameter, next.data(), nullptr))
                    x = next;
            }
        }
    }
    return lines;
}

// The orbit diagram under the picture: one parameter value a pixel column, as orbit makes it.
struct OrbitUnder {
    std::vector<float> Params;
    std::vector<uint32_t> Counts;
    std::vector<float> Values;
    std::size_t Record = 0;
};

// Runs the orbit sweep over the same parameter range as the continuation and moves its arrays into
// orbit. The caller must look at the status returned before it draws from them.
int MakeOrbit(CommandContext& context, const ContinuationSettings& settings, OrbitUnder& orbit) {
    const ExploreOptions& options = context.Options;
    const VaryPlan& vary = context.Vary.front();
    // Without --plot the first variable is shown, the same choice as in Picture; the two must
    // agree, or the orbit would lie under branches of another variable.
    const int16_t var =
        options.PlotVar ? FindValueTarget(context.Model, *options.PlotVar)->Index : int16_t{1};
    OrbitSettings orbitSettings;
    orbitSettings.Transient = options.Transient.value_or(orbitSettings.Transient);
    orbitSettings.Record = options.Record.value_or(orbitSettings.Record);
    const std::size_t count = static_cast<std::size_t>(std::max<int32_t>(options.Width, 2));
    orbit.Record = static_cast<std::size_t>(orbitSettings.Record);
    context.Holds = "an orbit diagram of " + std::to_string(count) + "x" +
                    std::to_string(orbit.Record) + " values";
    const VaryRange range = VaryRange::Whole(vary.Target, settings.From, settings.To, count);
    orbit.Params.resize(count);
    for (std::size_t k = 0; k < count; ++k)
        orbit.Params[k] = range.ValueAt(k);
    OrbitSweep sweep(context.Model, range, var, orbitSettings);
    // No CSV is open for this sweep and its formatter returns empty text: only the arrays it
    // collects are wanted.
    std::unique_ptr<CsvOutput> none;
    const int status = SweepRuns(context, sweep, "orbit", count, none,
                                 [](const SweepChunk&) { return std::string(); });
    orbit.Counts = std::move(sweep.Counts);
    orbit.Values = std::move(sweep.Values);
    return status;
}

// Gathers the lines, the labels and the vertical range, and has them drawn in the given style. A
// null orbit means that nothing is drawn under the branches.
std::string Picture(const CommandContext& context, const ContinuationSettings& settings,
                    const ContinuationResult& result, const OrbitUnder* orbit,
                    const PictureStyle& style) {
    const ExploreOptions& options = context.Options;
    const FormulaSystem& model = context.Model;
    int16_t variable = 1;
    if (options.PlotVar)
        variable = FindValueTarget(model, *options.PlotVar)->Index;
    const std::vector<PictureBranch> lines = PictureLines(model, settings, result, variable);
    std::vector<PictureLabel> labels;
    for (const SpecialPoint& special : result.Special) {
        labels.push_back({special.Point.Parameter,
                          special.Point.State[static_cast<std::size_t>(variable - 1)],
                          std::string(SpecialName(special.Point.Kind))});
    }
    double low = 0.0;
    double high = 0.0;
    // Tells whether low and high hold a value yet. Without it their starting zeros would count as
    // data: values from 2 to 3 would give a range from 0 to 3.
    bool any = false;
    for (const PictureBranch& line : lines) {
        for (const double y : line.Y) {
            low = any ? std::min(low, y) : y;
            high = any ? std::max(high, y) : y;
            any = true;
        }
    }
    if (orbit != nullptr) {
        for (std::size_t k = 0; k < orbit->Params.size(); ++k) {
            for (uint32_t j = 0; j < orbit->Counts[k]; ++j) {
                const double y = orbit->Values[k * orbit->Record + j];
                // A value that is not finite would spoil the range for the whole picture.
                if (!std::isfinite(y))
                    continue;
                low = any ? std::min(low, y) : y;
                high = any ? std::max(high, y) : y;
                any = true;
            }
        }
    }
    // A tenth more on each side, so that no branch runs along the frame.
    const double margin = high > low ? 0.1 * (high - low) : 0.5;
    // Values from 0.2 to 0.8 give a margin of 0.06 and a range from 0.14 to 0.86. A flat branch at
    // 0.7 has no height to take a tenth of, so it gets 0.5 on each side, from 0.2 to 1.2.
    PictureRanges ranges{static_cast<float>(settings.From), static_cast<float>(settings.To),
                         static_cast<float>(low - margin), static_cast<float>(high + margin)};
    // A range given by the user replaces the computed one as it stands, without a margin.
    if (options.YRange) {
        ranges.YFrom = static_cast<float>(options.YRange->Low);
        ranges.YTo = static_cast<float>(options.YRange->High);
    }
    // Kept in this scope so that the pointer passed to BranchPicture is good for the whole call.
    std::optional<OrbitDensity> density;
    if (orbit != nullptr)
        density = OrbitDensity{orbit->Params, orbit->Counts, orbit->Values, orbit->Record};
    return BranchPicture(
        options.Width, options.Height, ranges, lines, labels, context.Vary.front().Name,
        model.VarNames[static_cast<std::size_t>(variable)], density ? &*density : nullptr, style);
}

} // namespace

// The settings are checked and the CSV opened before the continuation, so that a refusal or a file
// that cannot be opened shows before the long work. The table, the CSV and the pictures follow in
// that order, all from the one result.
int RunContinue(CommandContext& context) {
    const ExploreOptions& options = context.Options;
    const VaryPlan& vary = context.Vary.front();
    ContinuationSettings settings;
    const std::string refusal = MakeBranchSettings(context, vary, settings);
    if (!refusal.empty())
        return context.Refuse(refusal);
    context.Holds =
        "a continuation of at most " + std::to_string(settings.MaxPoints) + " points a branch";

    int status = ExitStatus::Done;
    // Failure is told by status and not by the pointer, which may be null without an error.
    std::unique_ptr<CsvOutput> csv = context.OpenCsv(status);
    if (status != ExitStatus::Done)
        return status;
    // Single precision could not place a special point to 1e-10: the whole continuation is
    // in double, whatever precision the runs of the model have.
    context.Err << DoublePrecisionNote;
    // Ends the continuation early once an interrupt is requested; the result then has Stopped set.
    settings.KeepGoing = [] { return !InterruptRequested.load(); };
    const ContinuationResult result = ContinueFixedPoints(context.Model, settings);
    // The special points are known only when the branches are whole: a stopped continuation
    // writes nothing.
    if (result.Stopped)
        return context.CloseCsv(csv, ExitStatus::Interrupted);

    // With --csv - standard output carries the CSV, and the table would mix with its rows.
    if (!(options.CsvFile && *options.CsvFile == "-"))
        context.Out << Table(context.Model, vary.Name, result);
    if (csv) {
        std::string text = Header(context.Model, vary.Name);
        for (std::size_t b = 0; b < result.Branches.size(); ++b) {
            const Branch& branch = result.Branches[b];
            for (const BranchPoint& point : branch.Points) {
                text += Row(b, branch.Period, point, context.Model.VarCount);
                // The rows go out in pieces of about 64 KiB, so that a long table is not built
                // whole in memory.
                if (text.size() >= 65536) {
                    if (!csv->Write(text))
                        break;
                    text.clear();
                }
            }
        }
        // The last piece; with no points at all it is the header alone.
        csv->Write(text);
    }
    // The CSV is closed before the pictures, and a failure there ends the command without drawing
    // them.
    const int written = context.CloseCsv(csv, ExitStatus::Done);
    if (written != ExitStatus::Done)
        return written;
    if (!options.Pictures())
        return ExitStatus::Done;
    OrbitUnder orbit;
    // Made before the pictures are saved, since the function passed to SavePictures only reads it.
    if (options.Orbit) {
        const int made = MakeOrbit(context, settings, orbit);
        if (made != ExitStatus::Done)
            return made;
    }
    return context.SavePictures({}, {}, [&](const PictureStyle& style) {
        return Picture(context, settings, result, options.Orbit ? &orbit : nullptr, style);
    });
}

} // namespace zorv
