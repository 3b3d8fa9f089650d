// The analysis functions of the native part: orbit diagrams, Lyapunov exponents, parameter
// planes and periodic points, computed without the interpreter lock. A Ctrl-C stops a long
// computation: the families of runs ask every tenth of a second whether to go on.

#include "AnalysisBindings.h"

#include "Analysis.h"
#include "Interruption.h"
#include "LoadedModel.h"
#include "NumpyArrays.h"
#include "analysis/Continuation.h"
#include "analysis/Lyapunov.h"
#include "analysis/ParameterMap.h"
#include "analysis/SpecialCurves.h"
#include "analysis/WorkQueue.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <stdexcept>

namespace py = pybind11;

namespace zorv::python {

namespace {

// (name, from, to, count) as the Python side has checked it.
using SweepArgs = std::tuple<std::string, double, double, std::size_t>;
using WindowArgs = std::pair<std::size_t, std::size_t>;

Sweep MakeSweep(const LoadedModel& model, const SweepArgs& args) {
    const auto target = FindValueTarget(model.Model(), std::get<0>(args));
    if (!target)
        throw py::key_error(std::get<0>(args));
    return Sweep{*target, std::get<1>(args), std::get<2>(args), std::get<3>(args)};
}

Window MakeWindow(const Sweep& sweep, const std::optional<WindowArgs>& args) {
    if (!args)
        return Window{0, sweep.Count};
    if (args->first > args->second || args->second > sweep.Count)
        throw py::value_error("the window lies outside the sweep");
    return Window{args->first, args->second};
}

// Sizes whose product would not fit memory's counting are refused before anything is made.
void CheckProduct(std::size_t a, std::size_t b, const char* what) {
    constexpr std::size_t Most = std::size_t{1} << 48;
    if (a != 0 && b > Most / a)
        throw py::value_error(std::string(what) + " is too large");
}

// Other threads may change the model while the work runs without the interpreter lock, so
// the work is done on a copy taken while the lock is held.
std::unique_ptr<LoadedModel> WorkingCopy(const LoadedModel& model) {
    return model.Copy();
}

unsigned Threads(std::optional<unsigned> threads) {
    return threads && *threads > 0 ? *threads : WorkQueue::EveryCore();
}

template <typename T>
py::array Array(const std::vector<T>& values, std::vector<py::ssize_t> shape) {
    py::array_t<T> array(shape);
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
}

py::tuple Orbit(const LoadedModel& model, const SweepArgs& vary, const std::string& plot,
                uint64_t transient, std::size_t record, std::optional<WindowArgs> window,
                std::optional<unsigned> threads) {
    const Sweep sweep = MakeSweep(model, vary);
    const auto var = FindValueTarget(model.Model(), plot);
    if (!var || var->Is != ValueTarget::Kind::StartValue)
        throw py::key_error(plot);
    const Window points = MakeWindow(sweep, window);
    CheckProduct(points.Size(), record, "the orbit diagram");
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    OrbitDiagram diagram;
    {
        py::gil_scoped_release unlocked;
        diagram = MakeOrbitDiagram(copy->Model(), sweep, points, var->Index, transient, record,
                                   Threads(threads), interruption.Asker());
    }
    interruption.RaiseIfStopped();
    const auto k = static_cast<py::ssize_t>(diagram.Values.size());
    std::vector<double> params(diagram.Params.begin(), diagram.Params.end());
    return py::make_tuple(HandOver(std::move(params), {k}),
                          HandOver(std::move(diagram.Values), {k}));
}

py::tuple LyapunovRun(const LoadedModel& model, uint64_t transient, uint64_t steps,
                      int directions) {
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    Exponents exponents;
    {
        py::gil_scoped_release unlocked;
        interruption.RunAsking([&] {
            exponents =
                LyapunovOfRun(copy->Model(), transient, steps, directions, interruption.StopFlag());
        });
    }
    interruption.RaiseIfStopped();
    py::object step = exponents.Undefined ? py::object(py::int_(exponents.UndefinedAtStep))
                                          : py::object(py::none());
    return py::make_tuple(Array(exponents.Values, {static_cast<py::ssize_t>(exponents.Directions)}),
                          step);
}

py::array LyapunovSweep(const LoadedModel& model, const SweepArgs& vary, uint64_t transient,
                        uint64_t steps, int directions, std::optional<WindowArgs> window,
                        std::optional<unsigned> threads) {
    const Sweep sweep = MakeSweep(model, vary);
    const Window points = MakeWindow(sweep, window);
    CheckProduct(points.Size(), static_cast<std::size_t>(std::max(directions, 1)),
                 "the sweep of exponents");
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    Exponents exponents;
    {
        py::gil_scoped_release unlocked;
        exponents = LyapunovOfSweep(copy->Model(), sweep, points, transient, steps, directions,
                                    Threads(threads), interruption.Asker());
    }
    interruption.RaiseIfStopped();
    return HandOver(std::move(exponents.Values), {static_cast<py::ssize_t>(points.Size()),
                                                  static_cast<py::ssize_t>(exponents.Directions)});
}

PlaneMeasure MeasureNamed(const std::string& name) {
    if (name == "lyapunov")
        return PlaneMeasure::Lyapunov;
    if (name == "period")
        return PlaneMeasure::Period;
    if (name == "escape")
        return PlaneMeasure::Escape;
    throw py::value_error("measure must be 'lyapunov', 'period' or 'escape'");
}

py::array Plane(const LoadedModel& model, const SweepArgs& x, const SweepArgs& y,
                const std::string& measure, uint64_t transient, uint64_t steps, int maxPeriod,
                double tolerance, std::optional<WindowArgs> xWindow,
                std::optional<WindowArgs> yWindow, std::optional<unsigned> threads) {
    const Sweep first = MakeSweep(model, x);
    const Sweep second = MakeSweep(model, y);
    const Window columns = MakeWindow(first, xWindow);
    const Window rows = MakeWindow(second, yWindow);
    CheckProduct(columns.Size(), rows.Size(), "the plane");
    const PlaneSettings settings{MeasureNamed(measure), transient, steps, maxPeriod, tolerance};
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    PlaneTile tile;
    {
        py::gil_scoped_release unlocked;
        tile = MakePlaneTile(copy->Model(), first, second, columns, rows, settings,
                             Threads(threads), interruption.Asker());
    }
    interruption.RaiseIfStopped();
    return HandOver(std::move(tile.Values), {static_cast<py::ssize_t>(rows.Size()),
                                             static_cast<py::ssize_t>(columns.Size())});
}

py::list Fixed(const LoadedModel& model, int maxPeriod,
               std::optional<std::pair<double, double>> box, std::size_t starts,
               std::optional<unsigned> threads) {
    if (starts < 1 || starts > MostStarts)
        throw py::value_error("starts must be from 1 to " + std::to_string(MostStarts) + ", not " +
                              std::to_string(starts));
    FixedPointSettings settings;
    settings.MaxPeriod = maxPeriod;
    settings.Starts = starts;
    SetSearchBox(model.Model(), box, settings);
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    std::vector<PeriodicPoint> points;
    {
        py::gil_scoped_release unlocked;
        const KeepGoing ask = interruption.Asker();
        points = FindPeriodicPoints(copy->Model(), settings, Threads(threads),
                                    [&](std::size_t) { return ask(); });
    }
    interruption.RaiseIfStopped();
    py::list found;
    for (const PeriodicPoint& point : points) {
        const auto n = static_cast<py::ssize_t>(point.State.size());
        const auto m = static_cast<py::ssize_t>(point.Multipliers.size());
        found.append(py::make_tuple(point.Period, Array(point.State, {n}),
                                    Array(point.Multipliers, {m}), point.Stable));
    }
    return found;
}

// The branches as (period, from_flip, parameter, state, multipliers, stable, point, end), the
// special points as (kind, branch, period, parameter, state, multipliers, angle), the
// cascades' flip parameters and their Feigenbaum ratios.
py::tuple Continuation(const LoadedModel& model, const std::string& name, double from, double to,
                       int period, std::optional<std::vector<double>> start, double step,
                       std::size_t maxPoints, bool switchAtFlip,
                       std::optional<std::pair<double, double>> box, std::size_t starts,
                       std::optional<unsigned> threads) {
    const auto target = FindValueTarget(model.Model(), name);
    if (!target || target->Is != ValueTarget::Kind::Constant)
        throw py::key_error("the model has no constant " + name);
    if (!(from < to))
        throw py::value_error("vary " + name + ": from must be below to");
    if (period < 1 || period > 64)
        throw py::value_error("period must be from 1 to 64, not " + std::to_string(period));
    if (starts < 1 || starts > MostStarts)
        throw py::value_error("starts must be from 1 to " + std::to_string(MostStarts) + ", not " +
                              std::to_string(starts));
    ContinuationSettings settings;
    settings.Constant = target->Index;
    settings.From = from;
    settings.To = to;
    settings.Period = period;
    settings.Step = step;
    settings.MaxPoints = std::max<std::size_t>(maxPoints, 2);
    settings.SwitchAtFlip = switchAtFlip;
    settings.Starts = starts;
    settings.Threads = Threads(threads);
    FixedPointSettings search;
    SetSearchBox(model.Model(), box, search);
    settings.Low = search.Low;
    settings.High = search.High;
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    if (start) {
        if (start->size() != static_cast<std::size_t>(copy->Model().VarCount))
            throw py::value_error("start needs a value for every variable");
        if (!RefineStart(copy->Model(), settings, *start))
            throw py::value_error("the start is not a fixed point of the iterate " +
                                  std::to_string(period) + " at " + name + " = " +
                                  std::to_string(from));
        settings.Start = *start;
    }
    Interruption interruption;
    const std::atomic<bool>* stop = interruption.StopFlag();
    settings.KeepGoing = [stop] { return !stop->load(); };
    ContinuationResult result;
    {
        py::gil_scoped_release unlocked;
        interruption.RunAsking([&] { result = ContinueFixedPoints(copy->Model(), settings); });
    }
    interruption.RaiseIfStopped();
    const auto n = static_cast<py::ssize_t>(copy->Model().VarCount);
    py::list branches;
    for (const Branch& branch : result.Branches) {
        const auto k = static_cast<py::ssize_t>(branch.Points.size());
        std::vector<double> parameters;
        std::vector<double> states;
        std::vector<std::complex<double>> multipliers;
        py::array_t<bool> stable(k);
        py::list points;
        for (py::ssize_t i = 0; i < k; ++i) {
            const BranchPoint& point = branch.Points[static_cast<std::size_t>(i)];
            parameters.push_back(point.Parameter);
            states.insert(states.end(), point.State.begin(), point.State.end());
            std::vector<std::complex<double>> m = point.Multipliers;
            m.resize(static_cast<std::size_t>(n), std::complex<double>(NAN, NAN));
            multipliers.insert(multipliers.end(), m.begin(), m.end());
            stable.mutable_data()[i] = point.Stable;
            points.append(std::string(SpecialName(point.Kind)));
        }
        branches.append(py::make_tuple(
            branch.Period, branch.FromFlip < 0 ? py::object(py::none()) : py::int_(branch.FromFlip),
            Array(parameters, {k}), Array(states, {k, n}), Array(multipliers, {k, n}), stable,
            points, std::string(BranchEndName(branch.End))));
    }
    py::list special;
    for (const SpecialPoint& point : result.Special) {
        const BranchPoint& p = point.Point;
        special.append(
            py::make_tuple(std::string(SpecialName(p.Kind)), point.Branch,
                           result.Branches[point.Branch].Period, p.Parameter, Array(p.State, {n}),
                           Array(p.Multipliers, {static_cast<py::ssize_t>(p.Multipliers.size())}),
                           p.Kind == SpecialKind::NeimarkSacker ? py::object(py::float_(p.Angle))
                                                                : py::object(py::none())));
    }
    py::list cascades;
    py::list ratios;
    for (const std::vector<double>& cascade : result.Cascades) {
        cascades.append(Array(cascade, {static_cast<py::ssize_t>(cascade.size())}));
        const std::vector<double> r = FeigenbaumRatios(cascade);
        ratios.append(Array(r, {static_cast<py::ssize_t>(r.size())}));
    }
    return py::make_tuple(branches, special, cascades, ratios);
}

// The first fold, flip or Neimark-Sacker point of the continuation along the first constant
// (at the second's value in the model), continued over both: (a, b, state, multipliers,
// angle, end).
py::tuple Continuation2(const LoadedModel& model, const std::string& nameA, double fromA,
                        double toA, const std::string& nameB, double fromB, double toB,
                        const std::string& kindName, int period, double step, std::size_t maxPoints,
                        std::optional<std::pair<double, double>> box, std::size_t starts,
                        std::optional<unsigned> threads) {
    std::optional<SpecialKind> kind;
    for (const SpecialKind k : {SpecialKind::Fold, SpecialKind::Flip, SpecialKind::NeimarkSacker})
        if (SpecialName(k) == kindName)
            kind = k;
    if (!kind)
        throw py::value_error("point must be LP, PD or NS, not " + kindName);
    const auto a = FindValueTarget(model.Model(), nameA);
    const auto b = FindValueTarget(model.Model(), nameB);
    for (const auto& [target, name] : {std::pair{a, nameA}, std::pair{b, nameB}})
        if (!target || target->Is != ValueTarget::Kind::Constant)
            throw py::key_error("the model has no constant " + name);
    if (a->Index == b->Index)
        throw py::value_error("both vary " + nameA);
    if (!(fromA < toA) || !(fromB < toB))
        throw py::value_error("from must be below to");
    if (period < 1 || period > 64)
        throw py::value_error("period must be from 1 to 64, not " + std::to_string(period));
    ContinuationSettings branches;
    branches.Constant = a->Index;
    branches.From = fromA;
    branches.To = toA;
    branches.Period = period;
    branches.Step = step;
    branches.MaxPoints = std::max<std::size_t>(maxPoints, 2);
    branches.Starts = std::clamp<std::size_t>(starts, 1, MostStarts);
    branches.Threads = Threads(threads);
    FixedPointSettings search;
    SetSearchBox(model.Model(), box, search);
    branches.Low = search.Low;
    branches.High = search.High;
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    const double startB =
        ParameterMap::AsTyped(copy->Model().ConstValues[static_cast<std::size_t>(b->Index)]);
    if (!(fromB <= startB && startB <= toB))
        throw py::value_error("the model's " + nameB + " lies outside its range");
    Interruption interruption;
    const std::atomic<bool>* stop = interruption.StopFlag();
    branches.KeepGoing = [stop] { return !stop->load(); };
    SpecialCurve curve;
    bool found = false;
    {
        py::gil_scoped_release unlocked;
        interruption.RunAsking([&] {
            const ContinuationResult result = ContinueFixedPoints(copy->Model(), branches);
            for (const SpecialPoint& point : result.Special) {
                if (found || point.Point.Kind != *kind)
                    continue;
                found = true;
                CurveSettings settings;
                settings.First = a->Index;
                settings.Second = b->Index;
                settings.FromA = fromA;
                settings.ToA = toA;
                settings.FromB = fromB;
                settings.ToB = toB;
                settings.Period = result.Branches[point.Branch].Period;
                settings.Kind = *kind;
                settings.Step = step;
                settings.MaxPoints = branches.MaxPoints;
                settings.Low = branches.Low;
                settings.High = branches.High;
                settings.KeepGoing = branches.KeepGoing;
                curve = ContinueSpecialCurve(copy->Model(), settings, point.Point.State,
                                             point.Point.Parameter, startB);
            }
        });
    }
    interruption.RaiseIfStopped();
    if (!found)
        throw py::value_error("the continuation along " + nameA + " finds no " + kindName);
    const auto k = static_cast<py::ssize_t>(curve.Points.size());
    const auto n = static_cast<py::ssize_t>(copy->Model().VarCount);
    std::vector<double> as, bs, states, angles;
    std::vector<std::complex<double>> multipliers;
    for (const CurvePoint& point : curve.Points) {
        as.push_back(point.A);
        bs.push_back(point.B);
        states.insert(states.end(), point.State.begin(), point.State.end());
        std::vector<std::complex<double>> mu = point.Multipliers;
        mu.resize(static_cast<std::size_t>(n), std::complex<double>(NAN, NAN));
        multipliers.insert(multipliers.end(), mu.begin(), mu.end());
        angles.push_back(point.Angle);
    }
    return py::make_tuple(Array(as, {k}), Array(bs, {k}), Array(states, {k, n}),
                          Array(multipliers, {k, n}),
                          *kind == SpecialKind::NeimarkSacker ? py::object(Array(angles, {k}))
                                                              : py::object(py::none()),
                          std::string(BranchEndName(curve.End)));
}

} // namespace

void BindAnalysis(py::module_& m) {
    m.def("orbit", &Orbit, py::arg("model"), py::arg("vary"), py::arg("plot"), py::arg("transient"),
          py::arg("record"), py::arg("window"), py::arg("threads"));
    m.def("lyapunov_run", &LyapunovRun, py::arg("model"), py::arg("transient"), py::arg("steps"),
          py::arg("directions"));
    m.def("lyapunov_sweep", &LyapunovSweep, py::arg("model"), py::arg("vary"), py::arg("transient"),
          py::arg("steps"), py::arg("directions"), py::arg("window"), py::arg("threads"));
    m.def("plane", &Plane, py::arg("model"), py::arg("x"), py::arg("y"), py::arg("measure"),
          py::arg("transient"), py::arg("steps"), py::arg("max_period"), py::arg("tolerance"),
          py::arg("x_window"), py::arg("y_window"), py::arg("threads"));
    m.def("fixed", &Fixed, py::arg("model"), py::arg("max_period"), py::arg("box"),
          py::arg("starts"), py::arg("threads"));
    m.attr("MOST_STARTS") = MostStarts;
    m.def("continuation", &Continuation, py::arg("model"), py::arg("name"), py::arg("from_"),
          py::arg("to"), py::arg("period"), py::arg("start"), py::arg("step"),
          py::arg("max_points"), py::arg("switch_at_pd"), py::arg("box"), py::arg("starts"),
          py::arg("threads"));
    m.def("continuation2", &Continuation2, py::arg("model"), py::arg("name_a"), py::arg("from_a"),
          py::arg("to_a"), py::arg("name_b"), py::arg("from_b"), py::arg("to_b"), py::arg("point"),
          py::arg("period"), py::arg("step"), py::arg("max_points"), py::arg("box"),
          py::arg("starts"), py::arg("threads"));
    m.def("kaplan_yorke", &KaplanYorkeDimension, py::arg("exponents"));
    m.def("every_core", &WorkQueue::EveryCore);
}

} // namespace zorv::python
