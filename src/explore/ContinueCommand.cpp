// continue: the fixed points and cycles of the map followed along a constant, in double, with
// the special points on them and, with --switch-at-pd, the cascades of doubled cycles.

#include "analysis/Continuation.h"
#include "explore/BranchSettings.h"
#include "explore/Commands.h"
#include "explore/Progress.h"

#include <complex>
#include <memory>

namespace zorv {

namespace {

std::string ComplexText(const std::complex<double>& value) {
    const double im = value.imag();
    return DoubleText(value.real()) + (std::signbit(im) ? "-" : "+") + DoubleText(std::fabs(im)) +
           "i";
}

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

std::string Row(std::size_t branch, int period, const BranchPoint& point, int n) {
    std::string row = std::to_string(branch + 1) + "," + std::to_string(period) + "," +
                      DoubleText(point.Parameter);
    for (const double x : point.State)
        row += "," + DoubleText(x);
    for (int i = 0; i < n; ++i) {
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
    for (std::size_t i = 0; i < point.State.size(); ++i)
        line += " " + model.VarNames[i + 1] + "=" + DoubleText(point.State[i]);
    if (point.Kind == SpecialKind::NeimarkSacker)
        line += " angle=" + DoubleText(point.Angle);
    line += " multipliers";
    for (const std::complex<double>& m : point.Multipliers)
        line += " " + ComplexText(m);
    return line + " period=" + std::to_string(period) +
           " branch=" + std::to_string(special.Branch + 1) + "\n";
}

std::string Table(const FormulaSystem& model, const std::string& parameter,
                  const ContinuationResult& result) {
    std::string text;
    for (std::size_t b = 0; b < result.Branches.size(); ++b) {
        const Branch& branch = result.Branches[b];
        text += "branch " + std::to_string(b + 1) + " period=" + std::to_string(branch.Period) +
                " points=" + std::to_string(branch.Points.size());
        if (!branch.Points.empty())
            text += " from " + parameter + "=" + DoubleText(branch.Points.front().Parameter) +
                    " to " + parameter + "=" + DoubleText(branch.Points.back().Parameter);
        text += " end=" + std::string(BranchEndName(branch.End)) + "\n";
        for (const SpecialPoint& special : result.Special) {
            if (special.Branch == b)
                text += SpecialLine(model, parameter, special, branch.Period);
        }
    }
    for (const std::vector<double>& cascade : result.Cascades) {
        if (cascade.size() < 2)
            continue;
        text += "cascade";
        for (const double flip : cascade)
            text += " " + DoubleText(flip);
        text += "\n";
        const std::vector<double> ratios = FeigenbaumRatios(cascade);
        for (std::size_t k = 0; k < ratios.size(); ++k)
            text += "delta" + std::to_string(k + 1) + " " + DoubleText(ratios[k]) + "\n";
    }
    return text;
}

} // namespace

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
    std::unique_ptr<CsvOutput> csv = context.OpenCsv(status);
    if (status != ExitStatus::Done)
        return status;
    // Single precision could not place a special point to 1e-10: the whole continuation is
    // in double, whatever precision the runs of the model have.
    context.Err << DoublePrecisionNote;
    settings.KeepGoing = [] { return !InterruptRequested.load(); };
    const ContinuationResult result = ContinueFixedPoints(context.Model, settings);
    // The special points are known only when the branches are whole: a stopped continuation
    // writes nothing.
    if (result.Stopped)
        return context.CloseCsv(csv, ExitStatus::Interrupted);

    if (!(options.CsvFile && *options.CsvFile == "-"))
        context.Out << Table(context.Model, vary.Name, result);
    if (csv) {
        std::string text = Header(context.Model, vary.Name);
        for (std::size_t b = 0; b < result.Branches.size(); ++b) {
            const Branch& branch = result.Branches[b];
            for (const BranchPoint& point : branch.Points) {
                text += Row(b, branch.Period, point, context.Model.VarCount);
                if (text.size() >= 65536) {
                    if (!csv->Write(text))
                        break;
                    text.clear();
                }
            }
        }
        csv->Write(text);
    }
    return context.CloseCsv(csv, ExitStatus::Done);
}

} // namespace zorv
