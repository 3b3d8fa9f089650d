// continue2: a fold, flip or Neimark-Sacker point that continue finds along the first
// constant, continued as a curve over both constants.

#include "analysis/ParameterMap.h"
#include "analysis/SpecialCurves.h"
#include "explore/BranchSettings.h"
#include "explore/Commands.h"
#include "explore/Progress.h"

#include <memory>

namespace zorv {

namespace {

std::string Header(const FormulaSystem& model, const VaryPlan& a, const VaryPlan& b, bool angle) {
    std::string header = a.Name + "," + b.Name;
    for (int16_t i = 1; i <= model.VarCount; ++i)
        header += "," + model.VarNames[static_cast<std::size_t>(i)];
    for (int16_t i = 1; i <= model.VarCount; ++i) {
        const std::string m = "multiplier" + std::to_string(i);
        header += "," + m + "_re," + m + "_im";
    }
    return header + (angle ? ",angle\n" : "\n");
}

std::string Row(const CurvePoint& point, int n, bool angle) {
    std::string row = DoubleText(point.A) + "," + DoubleText(point.B);
    for (const double x : point.State)
        row += "," + DoubleText(x);
    for (int i = 0; i < n; ++i) {
        if (static_cast<std::size_t>(i) < point.Multipliers.size())
            row += "," + DoubleText(point.Multipliers[static_cast<std::size_t>(i)].real()) + "," +
                   DoubleText(point.Multipliers[static_cast<std::size_t>(i)].imag());
        else
            row += ",,";
    }
    return row + (angle ? "," + DoubleText(point.Angle) + "\n" : "\n");
}

} // namespace

int RunContinue2(CommandContext& context) {
    const ExploreOptions& options = context.Options;
    const VaryPlan& a = context.Vary[0];
    const VaryPlan& b = context.Vary[1];
    const SpecialKind kind = *options.From;
    ContinuationSettings branches;
    std::string refusal = MakeBranchSettings(context, a, branches);
    if (!refusal.empty())
        return context.Refuse(refusal);
    const double startB =
        ParameterMap::AsTyped(context.Model.ConstValues[static_cast<std::size_t>(b.Target.Index)]);
    if (!(b.From <= startB && startB <= b.To))
        return context.Refuse("continue2: the model's " + b.Name + " = " + DoubleText(startB) +
                              " lies outside " + DoubleText(b.From) + ":" + DoubleText(b.To));
    context.Holds = "a curve of at most " + std::to_string(branches.MaxPoints) + " points";
    context.Err << DoublePrecisionNote;
    const auto keepGoing = [] { return !InterruptRequested.load(); };
    branches.KeepGoing = keepGoing;
    const ContinuationResult found = ContinueFixedPoints(context.Model, branches);
    if (found.Stopped)
        return ExitStatus::Interrupted;
    const SpecialPoint* start = nullptr;
    for (const SpecialPoint& point : found.Special) {
        if (point.Point.Kind == kind && start == nullptr)
            start = &point;
    }
    if (start == nullptr)
        return context.Refuse("continue2: continue finds no " + std::string(SpecialName(kind)) +
                              " along " + a.Name + " from " + DoubleText(a.From) + " to " +
                              DoubleText(a.To) + " at " + b.Name + " = " + DoubleText(startB));

    CurveSettings settings;
    settings.First = a.Target.Index;
    settings.Second = b.Target.Index;
    settings.FromA = a.From;
    settings.ToA = a.To;
    settings.FromB = b.From;
    settings.ToB = b.To;
    settings.Period = found.Branches[start->Branch].Period;
    settings.Kind = kind;
    settings.Step = branches.Step;
    settings.MaxPoints = branches.MaxPoints;
    settings.Low = branches.Low;
    settings.High = branches.High;
    settings.KeepGoing = keepGoing;
    const SpecialCurve curve = ContinueSpecialCurve(context.Model, settings, start->Point.State,
                                                    start->Point.Parameter, startB);
    if (curve.Stopped)
        return ExitStatus::Interrupted;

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
    const bool angle = kind == SpecialKind::NeimarkSacker;
    std::string text = Header(context.Model, a, b, angle);
    for (const CurvePoint& point : curve.Points)
        text += Row(point, context.Model.VarCount, angle);
    csv->Write(text);
    return context.CloseCsv(csv, ExitStatus::Done);
}

} // namespace zorv
