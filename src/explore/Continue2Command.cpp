// continue2: a fold, flip or Neimark-Sacker point that continue finds along the first
// constant, continued as a curve over both constants.

#include "analysis/BifurcationCurves.h"
#include "analysis/ParameterMap.h"
#include "cli/ToolFiles.h"
#include "explore/BranchSettings.h"
#include "explore/Commands.h"
#include "explore/ExplorePictures.h"
#include "explore/Progress.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace zorv {

namespace {

// The columns must stay in step with Row: both constants, the variables, two columns for each
// multiplier, and the angle only when asked for. One variable x gives
// "A,B,x,multiplier1_re,multiplier1_im" for constants named A and B.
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
        // A point may carry fewer multipliers than the map has variables. Each one lacking still
        // takes its two empty cells, so that an angle after them stays under its heading.
        if (static_cast<std::size_t>(i) < point.Multipliers.size())
            row += "," + DoubleText(point.Multipliers[static_cast<std::size_t>(i)].real()) + "," +
                   DoubleText(point.Multipliers[static_cast<std::size_t>(i)].imag());
        else
            row += ",,";
    }
    return row + (angle ? "," + DoubleText(point.Angle) + "\n" : "\n");
}

// A plane as plane's CSV holds it: NAME1,NAME2,measure, rows by NAME2 then NAME1.
struct PlaneGrid {
    // The names in the header's first two columns, looked up later as constants of the model.
    std::string First, Second;
    PlaneMeasure Measure = PlaneMeasure::Period;
    std::vector<double> X, Y, Values; // one a row
    // Counted from the data by ReadPlane, as the file does not state its size.
    std::size_t Columns = 0;
    std::size_t Rows = 0;
};

// Splits at every comma and knows no quoting.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ','))
        fields.push_back(field);
    // getline yields no field after a final comma, so the empty one is added here: "1,2," gives
    // three fields, the last empty. Without it a row with an empty measure would be refused for
    // having two.
    if (!line.empty() && line.back() == ',')
        fields.emplace_back();
    return fields;
}

// An empty field is read as NaN, meaning no value, and the caller decides whether that is allowed.
// Otherwise the whole text must be a number: "1.5x" stops strtod before the end and gives false.
bool Number(const std::string& text, double& value) {
    if (text.empty()) {
        value = std::nan("");
        return true;
    }
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// The grid of the file; the refusal, or empty. A file that cannot be read gives status 66.
std::string ReadPlane(const std::string& name, PlaneGrid& grid, bool& unreadable) {
    // Tells the two kinds of refusal apart for the caller: a file that does not open has its own
    // exit path, while one with the wrong content is an ordinary refusal.
    unreadable = false;
    // Cleared so that the reason told below is not left over from an earlier call.
    errno = 0;
    std::ifstream file(name);
    if (!file) {
        unreadable = true;
        return FileFailure(name, errno);
    }
    const std::string notPlane = "continue2: --over " + name + " is not the CSV of a plane";
    std::string line;
    if (!std::getline(file, line))
        return notPlane;
    const std::vector<std::string> header = Fields(line);
    bool known = false;
    // The third heading alone tells which measure the values are, and so how the plane is to be
    // drawn. A header with another number of columns matches none of them.
    for (const PlaneMeasure m :
         {PlaneMeasure::Lyapunov, PlaneMeasure::Period, PlaneMeasure::Escape}) {
        if (header.size() == 3 && header[2] == MeasureName(m)) {
            grid.Measure = m;
            known = true;
        }
    }
    if (!known)
        return notPlane;
    grid.First = header[0];
    grid.Second = header[1];
    while (std::getline(file, line)) {
        const std::vector<std::string> fields = Fields(line);
        double x = 0.0, y = 0.0, v = 0.0;
        // The measure may be empty and is kept as NaN, but both coordinates must be present, since
        // the shape of the grid is worked out from them.
        if (fields.size() != 3 || !Number(fields[0], x) || !Number(fields[1], y) ||
            !Number(fields[2], v) || std::isnan(x) || std::isnan(y))
            return notPlane;
        grid.X.push_back(x);
        grid.Y.push_back(y);
        grid.Values.push_back(v);
    }
    if (grid.X.empty())
        return notPlane;
    // The first row of the grid is the run of lines that share the first Y. With Y values
    // 0,0,0,1,1,1 this gives 3 columns and then 6 / 3 = 2 rows. As the grid is not empty and its Y
    // values are not NaN, Columns is at least 1 for the division.
    while (grid.Columns < grid.Y.size() && grid.Y[grid.Columns] == grid.Y.front())
        ++grid.Columns;
    grid.Rows = grid.X.size() / grid.Columns;
    // The division rounds down, so an incomplete last row shows here: 7 lines with 3 columns give
    // 2 rows, and 2 * 3 is not 7.
    if (grid.Rows * grid.Columns != grid.X.size())
        return notPlane;
    return {};
}

} // namespace

int RunContinue2(CommandContext& context) {
    const ExploreOptions& options = context.Options;
    const VaryPlan& a = context.Vary[0];
    const VaryPlan& b = context.Vary[1];
    const SpecialKind kind = *options.From;
    // The plane under the picture is read, and checked against the constants, before any work.
    PlaneGrid plane;
    if (options.OverFile) {
        bool unreadable = false;
        const std::string failure = ReadPlane(*options.OverFile, plane, unreadable);
        if (unreadable)
            return context.CannotOpen(failure);
        if (!failure.empty())
            return context.Refuse(failure);
        // The names are compared by the model value they lead to, not as text. The order counts
        // too: the plane's first column must be the constant of the first range and its second
        // that of the second, or the curve would lie on swapped axes.
        const auto first = FindValueTarget(context.Model, plane.First);
        const auto second = FindValueTarget(context.Model, plane.Second);
        if (!first || !second || first->Index != a.Target.Index ||
            second->Index != b.Target.Index || first->Is != a.Target.Is ||
            second->Is != b.Target.Is)
            return context.Refuse("continue2: --over " + *options.OverFile + " is a plane of " +
                                  plane.First + " and " + plane.Second + ", not of " + a.Name +
                                  " and " + b.Name);
    }
    ContinuationSettings branches;
    std::string refusal = MakeBranchSettings(context, a, branches);
    if (!refusal.empty())
        return context.Refuse(refusal);
    // The first search varies only the first constant, so the second keeps the model's own value.
    // That value is then where the curve starts, and it must lie in the second range.
    const double startB =
        ParameterMap::AsTyped(context.Model.ConstValues[static_cast<std::size_t>(b.Target.Index)]);
    // Written as a negated condition so that a NaN is refused as well.
    if (!(b.From <= startB && startB <= b.To))
        return context.Refuse("continue2: the model's " + b.Name + " = " + DoubleText(startB) +
                              " lies outside " + DoubleText(b.From) + ":" + DoubleText(b.To));
    context.Holds = "a curve of at most " + std::to_string(branches.MaxPoints) + " points";
    context.Err << DoublePrecisionNote;
    // Used by both continuations, so an interrupt stops whichever is running. Neither has opened
    // the CSV yet, so a stopped run leaves no partial curve.
    const auto keepGoing = [] { return !InterruptRequested.load(); };
    branches.KeepGoing = keepGoing;
    const ContinuationResult found = ContinueFixedPoints(context.Model, branches);
    if (found.Stopped)
        return ExitStatus::Interrupted;
    const SpecialPoint* start = nullptr;
    // Takes the first point of the wanted kind in the order in which the search lists them; later
    // ones of that kind are passed over. The pointer leads into found, which must therefore live
    // until the curve is computed.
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
    // The period comes from the branch on which the point was found, not from the option, because
    // the two may differ once the search has switched branches at a flip.
    settings.Period = found.Branches[start->Branch].Period;
    settings.Kind = kind;
    // Step, point limit and state bounds are those of the first search, so one set of options
    // governs both stages.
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
        // Without a CSV file the curve itself is the command's output, so the rows go to the
        // output stream through the same CsvOutput and are written and closed in the same way.
        std::string unused;
        csv = CsvOutput::Open("-", context.Out, unused);
    }
    if (status != ExitStatus::Done)
        return status;
    // Header and Row must be given the same flag, or the rows would have one column more or less
    // than the heading.
    const bool angle = kind == SpecialKind::NeimarkSacker;
    std::string text = Header(context.Model, a, b, angle);
    for (const CurvePoint& point : curve.Points)
        text += Row(point, context.Model.VarCount, angle);
    csv->Write(text);
    // The result of closing decides whether a picture follows: after a failed output the command
    // ends with that status and draws nothing.
    const int written = context.CloseCsv(csv, ExitStatus::Done);
    if (written != ExitStatus::Done || !options.Pictures())
        return written;
    // The picture takes the two constants as separate lists, with equal indices belonging to the
    // same point.
    std::vector<double> as, bs;
    for (const CurvePoint& point : curve.Points) {
        as.push_back(point.A);
        bs.push_back(point.B);
    }
    return context.SavePictures(a.Name, b.Name, [&](const PictureStyle& style) {
        if (options.OverFile) {
            // The picture spans the plane that was read, not the ranges of the command. As the
            // lines run through X within each Y, the first and last lines hold opposite corners:
            // 0,0 and 2,1 for a plane of 3 by 2 with unit steps.
            const PictureRanges ranges{
                static_cast<float>(plane.X.front()), static_cast<float>(plane.X.back()),
                static_cast<float>(plane.Y.front()), static_cast<float>(plane.Y.back())};
            return PlaneWithCurvePicture(options.Width, options.Height, ranges, plane.Columns,
                                         plane.Rows, plane.Values, plane.Measure, as, bs, style);
        }
        const PictureRanges ranges{static_cast<float>(a.From), static_cast<float>(a.To),
                                   static_cast<float>(b.From), static_cast<float>(b.To)};
        // The curve is passed as a single branch whose points all carry the same flag, with no
        // special points beside it.
        const std::vector<PictureBranch> line = {{as, bs, std::vector<bool>(as.size(), true)}};
        return BranchPicture(options.Width, options.Height, ranges, line, {}, a.Name, b.Name,
                             nullptr, style);
    });
}

} // namespace zorv
