// The analysis functions of the native part: orbit diagrams, Lyapunov exponents, parameter
// planes and periodic points, computed by the analysis layer's sweeps without the interpreter
// lock. A Ctrl-C stops a long computation: the sweeps ask every tenth of a second whether to go
// on. The defaults and the rules of a sweep are the analysis layer's, handed to the Python side.

#include "AnalysisBindings.h"

#include "Interruption.h"
#include "LoadedModel.h"
#include "NumpyArrays.h"
#include "OutOfMemory.h"
#include "analysis/Ensemble.h"
#include "analysis/FixedPoints.h"
#include "analysis/Limits.h"
#include "analysis/Lyapunov.h"
#include "analysis/SweepChecks.h"
#include "analysis/Sweeps.h"
#include "analysis/WorkQueue.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

namespace py = pybind11;

namespace zorv::python {

namespace {

// (name, from, to, count) as the Python side has checked it.
using SweepArgs = std::tuple<std::string, double, double, std::size_t>;
using WindowArgs = std::pair<std::size_t, std::size_t>;

VaryRange MakeSweep(const LoadedModel& model, const SweepArgs& args) {
    const auto target = FindValueTarget(model.Model(), std::get<0>(args));
    if (!target)
        throw py::key_error(std::get<0>(args));
    return VaryRange::Whole(*target, std::get<1>(args), std::get<2>(args), std::get<3>(args));
}

// The window of the sweep that a call computes: the whole sweep without one.
void SetWindow(VaryRange& sweep, const std::optional<WindowArgs>& args) {
    if (!args)
        return;
    if (args->first > args->second || args->second > sweep.Count)
        throw py::value_error("the window lies outside the sweep");
    sweep.First = args->first;
    sweep.End = args->second;
}

// Sizes whose product would not fit memory's counting are refused before anything is made.
void CheckProduct(std::size_t a, std::size_t b, const char* what) {
    if (!ResultFits(a, b, MostCountable))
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

// The sweep on workers threads, stopped by a Ctrl-C; memory that ran out on a worker stopped
// it: a MemoryError, not a part of the result.
template <typename Sweep>
void RunSweep(Sweep& sweep, unsigned workers, Interruption& interruption) {
    SweepControl control;
    control.Threads = workers;
    control.KeepGoing = interruption.Asker();
    if (sweep.Run(control, [](const SweepChunk&) { return true; }).OutOfMemory)
        throw std::bad_alloc();
}

// What a call makes, for its MemoryError: "the plane (400×300 points, threads=8)".
std::string Making(const std::string& what, const std::string& size, unsigned threads) {
    return what + " (" + size + ", threads=" + std::to_string(threads) + ")";
}

template <typename T>
py::array Array(const std::vector<T>& values, std::vector<py::ssize_t> shape) {
    py::array_t<T> array(shape);
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
}

// Per point the step from which its orbit repeats itself (-1 for none) and the period (0).
py::tuple CycleArrays(const std::vector<std::optional<OrbitCycle>>& cycles,
                      std::vector<py::ssize_t> shape) {
    std::vector<int64_t> from(cycles.size(), -1);
    std::vector<int64_t> period(cycles.size(), 0);
    for (std::size_t k = 0; k < cycles.size(); ++k) {
        if (cycles[k]) {
            from[k] = cycles[k]->FromStep;
            period[k] = static_cast<int64_t>(cycles[k]->Period);
        }
    }
    return py::make_tuple(HandOver(std::move(from), shape), HandOver(std::move(period), shape));
}

// The result alone, or with cycles (result, cycle_from, cycle_period).
py::object WithCycles(py::object result, bool cycles,
                      const std::vector<std::optional<OrbitCycle>>& found,
                      std::vector<py::ssize_t> shape) {
    if (!cycles)
        return result;
    const py::tuple arrays = CycleArrays(found, std::move(shape));
    return py::make_tuple(result, arrays[0], arrays[1]);
}

py::object Orbit(const LoadedModel& model, const SweepArgs& vary, const std::string& plot,
                 uint64_t transient, std::size_t record, std::optional<WindowArgs> window,
                 std::optional<unsigned> threads, bool cycles) {
    VaryRange sweep = MakeSweep(model, vary);
    const auto var = FindValueTarget(model.Model(), plot);
    if (!var || var->Is != ValueTarget::Kind::StartValue)
        throw py::key_error(plot);
    SetWindow(sweep, window);
    const std::size_t points = sweep.Points();
    CheckProduct(points, record, "the orbit diagram");
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    std::vector<double> params;
    std::vector<float> values;
    std::vector<std::optional<OrbitCycle>> found;
    const unsigned workers = Threads(threads);
    WithoutLock(
        Making("the orbit diagram",
               std::to_string(points) + " points, " + std::to_string(record) + " values each",
               workers),
        [&] {
            OrbitSweep diagram(copy->Model(), sweep, var->Index, {transient, record});
            diagram.WatchCycles = cycles;
            RunSweep(diagram, workers, interruption);
            found = std::move(diagram.Cycles);
            // Only the values each run recorded, in order of the parameter.
            for (std::size_t k = 0; k < points; ++k) {
                const auto slots = diagram.Values.begin() + static_cast<std::ptrdiff_t>(k * record);
                params.insert(params.end(), diagram.Counts[k], sweep.ValueAt(sweep.First + k));
                values.insert(values.end(), slots, slots + diagram.Counts[k]);
            }
        });
    interruption.RaiseIfStopped();
    const auto k = static_cast<py::ssize_t>(values.size());
    return WithCycles(
        py::make_tuple(HandOver(std::move(params), {k}), HandOver(std::move(values), {k})), cycles,
        found, {static_cast<py::ssize_t>(points)});
}

py::tuple LyapunovRun(const LoadedModel& model, uint64_t transient, uint64_t steps,
                      int directions) {
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    RunExponents exponents;
    WithoutLock("the estimate of exponents", [&] {
        interruption.RunAsking([&] {
            copy->Model().ResetToInitialState();
            exponents = ExponentsOfRun(copy->Model(), {transient, steps, directions},
                                       interruption.StopFlag());
        });
    });
    interruption.RaiseIfStopped();
    const LyapunovEstimate& estimate = exponents.Estimate;
    py::object step = estimate.Undefined ? py::object(py::int_(estimate.UndefinedAtStep))
                                         : py::object(py::none());
    py::object from = py::none();
    py::object period = py::none();
    if (exponents.Cycle) {
        from = py::int_(exponents.Cycle->FromStep);
        period = py::int_(exponents.Cycle->Period);
    }
    return py::make_tuple(
        Array(exponents.Values, {static_cast<py::ssize_t>(exponents.Values.size())}), step, from,
        period);
}

// The ensemble's means, standard errors, the starts counted and those that ended on a cycle.
py::tuple LyapunovEnsemble(const LoadedModel& model, uint64_t transient, uint64_t steps,
                           int directions, std::size_t starts, double spread,
                           std::optional<unsigned> threads) {
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    EnsembleEstimate estimate;
    const unsigned workers = Threads(threads);
    WithoutLock(Making("the ensemble", std::to_string(starts) + " starts", workers), [&] {
        SweepControl control;
        control.Threads = workers;
        control.KeepGoing = interruption.Asker();
        copy->Model().ResetToInitialState();
        estimate = EnsembleExponents(copy->Model(), {transient, steps, directions},
                                     {starts, spread}, control);
    });
    interruption.RaiseIfStopped();
    if (estimate.OutOfMemory)
        throw std::bad_alloc();
    const auto n = static_cast<py::ssize_t>(estimate.Means.size());
    return py::make_tuple(Array(estimate.Means, {n}), Array(estimate.StandardErrors, {n}),
                          estimate.Counted, estimate.Cycles);
}

py::object LyapunovSweep(const LoadedModel& model, const SweepArgs& vary, uint64_t transient,
                         uint64_t steps, int directions, std::optional<WindowArgs> window,
                         std::optional<unsigned> threads, bool cycles) {
    VaryRange sweep = MakeSweep(model, vary);
    SetWindow(sweep, window);
    const std::size_t points = sweep.Points();
    CheckProduct(points, static_cast<std::size_t>(std::max(directions, 1)),
                 "the sweep of exponents");
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    std::vector<double> values;
    std::vector<std::optional<OrbitCycle>> found;
    std::size_t each = 1;
    const unsigned workers = Threads(threads);
    WithoutLock(Making("the sweep of exponents",
                       std::to_string(points) + " points, " +
                           (directions > 1 ? std::to_string(directions) + " exponents each"
                                           : std::string("1 exponent each")),
                       workers),
                [&] {
                    ExponentSweep exponents(copy->Model(), sweep, {transient, steps, directions});
                    exponents.WatchCycles = cycles;
                    RunSweep(exponents, workers, interruption);
                    each = exponents.Directions;
                    values = std::move(exponents.Values);
                    found = std::move(exponents.Cycles);
                });
    interruption.RaiseIfStopped();
    return WithCycles(HandOver(std::move(values),
                               {static_cast<py::ssize_t>(points), static_cast<py::ssize_t>(each)}),
                      cycles, found, {static_cast<py::ssize_t>(points)});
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

py::object Plane(const LoadedModel& model, const SweepArgs& x, const SweepArgs& y,
                 const std::string& measure, uint64_t transient, uint64_t steps, int maxPeriod,
                 double tolerance, std::optional<WindowArgs> xWindow,
                 std::optional<WindowArgs> yWindow, std::optional<unsigned> threads, bool cycles) {
    VaryRange first = MakeSweep(model, x);
    VaryRange second = MakeSweep(model, y);
    SetWindow(first, xWindow);
    SetWindow(second, yWindow);
    const std::size_t columns = first.Points();
    const std::size_t rows = second.Points();
    CheckProduct(columns, rows, "the plane");
    const PlaneSettings settings{MeasureNamed(measure), transient, steps, maxPeriod, tolerance};
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    std::vector<double> values;
    std::vector<std::optional<OrbitCycle>> found;
    const unsigned workers = Threads(threads);
    WithoutLock(Making("the plane",
                       std::to_string(columns) + "×" + std::to_string(rows) + " points", workers),
                [&] {
                    PlaneSweep plane(copy->Model(), first, second, settings);
                    plane.WatchCycles = cycles;
                    RunSweep(plane, workers, interruption);
                    values = std::move(plane.Values);
                    found = std::move(plane.Cycles);
                });
    interruption.RaiseIfStopped();
    const std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(rows),
                                         static_cast<py::ssize_t>(columns)};
    return WithCycles(HandOver(std::move(values), shape), cycles, found, shape);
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
    const unsigned workers = Threads(threads);
    const std::function<bool()> ask = interruption.Asker();
    WithoutLock(
        Making("the search of fixed points",
               std::to_string(starts) + " starts, periods up to " + std::to_string(maxPeriod),
               workers),
        [&] {
            points = FindPeriodicPoints(copy->Model(), settings, workers,
                                        [&](std::size_t) { return ask(); });
        });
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

} // namespace

void BindAnalysis(py::module_& m) {
    m.def("orbit", &Orbit, py::arg("model"), py::arg("vary"), py::arg("plot"), py::arg("transient"),
          py::arg("record"), py::arg("window"), py::arg("threads"), py::arg("cycles") = false);
    m.def("lyapunov_run", &LyapunovRun, py::arg("model"), py::arg("transient"), py::arg("steps"),
          py::arg("directions"));
    m.def("lyapunov_ensemble", &LyapunovEnsemble, py::arg("model"), py::arg("transient"),
          py::arg("steps"), py::arg("directions"), py::arg("starts"), py::arg("spread"),
          py::arg("threads"));
    m.def("lyapunov_sweep", &LyapunovSweep, py::arg("model"), py::arg("vary"), py::arg("transient"),
          py::arg("steps"), py::arg("directions"), py::arg("window"), py::arg("threads"),
          py::arg("cycles") = false);
    m.def("plane", &Plane, py::arg("model"), py::arg("x"), py::arg("y"), py::arg("measure"),
          py::arg("transient"), py::arg("steps"), py::arg("max_period"), py::arg("tolerance"),
          py::arg("x_window"), py::arg("y_window"), py::arg("threads"), py::arg("cycles") = false);
    m.def("fixed", &Fixed, py::arg("model"), py::arg("max_period"), py::arg("box"),
          py::arg("starts"), py::arg("threads"));
    m.attr("MOST_STARTS") = MostStarts;
    m.attr("MOST_SWEEP_VALUES") = MostSweepValues;
    // The defaults of the analysis layer's settings, which the Python functions take as theirs.
    const OrbitSettings orbit;
    m.attr("ORBIT_DEFAULTS") =
        py::dict(py::arg("transient") = orbit.Transient, py::arg("record") = orbit.Record);
    const LyapunovSettings lyapunov;
    m.attr("LYAPUNOV_DEFAULTS") =
        py::dict(py::arg("transient") = lyapunov.Transient, py::arg("steps") = lyapunov.Steps);
    const EnsembleSettings ensemble;
    m.attr("ENSEMBLE_DEFAULTS") = py::dict(py::arg("spread") = ensemble.Spread);
    const PlaneSettings plane;
    m.attr("PLANE_DEFAULTS") =
        py::dict(py::arg("transient") = plane.Transient, py::arg("steps") = plane.Steps,
                 py::arg("max_period") = plane.MaxPeriod, py::arg("tolerance") = plane.Tolerance);
    const FixedPointSettings fixed;
    m.attr("FIXED_DEFAULTS") =
        py::dict(py::arg("max_period") = fixed.MaxPeriod, py::arg("starts") = fixed.Starts);
    m.def(
        "vary_fault",
        [](double from, double to, int64_t count) -> std::optional<std::string> {
            switch (CheckVaryValues(from, to, count, MostSweepValues)) {
            case VaryFault::None:
                return std::nullopt;
            case VaryFault::CountBelowOne:
                return "count below one";
            case VaryFault::FromNotBelowTo:
                return "from not below to";
            case VaryFault::CountAboveMost:
                return "count above the most";
            }
            return std::nullopt;
        },
        py::arg("low"), py::arg("high"), py::arg("count"));
    m.def(
        "result_fits",
        [](uint64_t count, uint64_t each) { return ResultFits(count, each, MostCountable); },
        py::arg("count"), py::arg("each"));
    m.def("kaplan_yorke", &KaplanYorkeDimension, py::arg("exponents"));
    m.def("every_core", &WorkQueue::EveryCore);
}

} // namespace zorv::python
