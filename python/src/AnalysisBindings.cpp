// The analysis functions of the native part: orbit diagrams, Lyapunov exponents, parameter
// planes and periodic points, computed by the analysis layer's sweeps without the interpreter
// lock. A Ctrl-C stops a long computation: the sweeps ask every tenth of a second whether to go
// on. The defaults and the rules of a sweep are the analysis layer's, handed to the Python side.

#include "AnalysisBindings.h"

#include "Interruption.h"
#include "LoadedModel.h"
#include "NumpyArrays.h"
#include "OutOfMemory.h"
#include "analysis/BifurcationCurves.h"
#include "analysis/Continuation.h"
#include "analysis/Ensemble.h"
#include "analysis/FixedPoints.h"
#include "analysis/Limits.h"
#include "analysis/Lyapunov.h"
#include "analysis/ParameterMap.h"
#include "analysis/PeriodicPointsOnAttractor.h"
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

// Looks the name up among the model's constants and start values and raises a KeyError for an
// unknown one. The range made here covers the whole sweep; SetWindow narrows it afterwards, so a
// point keeps the index, and with it the value, that it has in the whole sweep.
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
    // The end is exclusive, so it may equal the count, and a window with equal ends is accepted as
    // empty. For a sweep of 10 values, (10, 10) passes and (3, 11) is refused. Refusing a first
    // above the second keeps the number of points from wrapping below zero.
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

// No value and 0 both mean every core.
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
    // The chunk callback returns true for whatever it is given, so it does not end the sweep; a
    // Ctrl-C does that through KeepGoing. The exception leaves from inside the work that the
    // callers hand to WithoutLock, whose text names what was being made.
    if (sweep.Run(control, [](const SweepChunk&) { return true; }).OutOfMemory)
        throw std::bad_alloc();
}

// What a call makes, for its MemoryError: "the plane (400×300 points, threads=8)".
std::string Making(const std::string& what, const std::string& size, unsigned threads) {
    return what + " (" + size + ", threads=" + std::to_string(threads) + ")";
}

// Copies the values, so the vector stays usable, unlike with HandOver, which is given vectors to
// move from. The product of the shape must equal the number of values, because the copy does not
// check bounds: 3 points of 2 variables need 6 values. It makes a Python object, so the
// interpreter lock must be held.
template <typename T>
py::array Array(const std::vector<T>& values, std::vector<py::ssize_t> shape) {
    py::array_t<T> array(shape);
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
}

// Per point the step from which its orbit repeats itself (-1 for none) and the period (0).
py::tuple CycleArrays(const std::vector<std::optional<OrbitCycle>>& cycles,
                      std::vector<py::ssize_t> shape) {
    // Both arrays start out filled with the values for no cycle, so a point without one needs no
    // step of its own. The element type is signed because 0 is a possible first step and cannot
    // stand for none.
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
    // The shape is that of the points, not of the result: an orbit diagram holds many values for a
    // point but one cycle, while a plane uses the same shape for both.
    if (!cycles)
        return result;
    const py::tuple arrays = CycleArrays(found, std::move(shape));
    return py::make_tuple(result, arrays[0], arrays[1]);
}

// One variable, one run a value, with the rounding cycle each run ended on.
py::object OrbitWithCycles(const LoadedModel& model, const SweepArgs& vary, const std::string& plot,
                           uint64_t transient, std::size_t record, std::optional<WindowArgs> window,
                           std::optional<unsigned> threads, bool cycles) {
    VaryRange sweep = MakeSweep(model, vary);
    const auto var = FindValueTarget(model.Model(), plot);
    // The lookup also finds constants, but a constant has no orbit to plot. A start value is what
    // names a variable here, so any other kind is reported as an unknown name.
    if (!var || var->Is != ValueTarget::Kind::StartValue)
        throw py::key_error(plot);
    SetWindow(sweep, window);
    const std::size_t points = sweep.Points();
    // Done before the sweep is built, since the diagram reserves a place for each of the record
    // values of each point.
    CheckProduct(points, record, "the orbit diagram");
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    std::vector<double> params;
    std::vector<float> values;
    std::vector<double> doubles; // a double-precision model's values
    std::vector<std::optional<OrbitCycle>> found;
    const bool inDouble = copy->Model().IsDouble();
    const unsigned workers = Threads(threads);
    WithoutLock(
        Making("the orbit diagram",
               std::to_string(points) + " points, " + std::to_string(record) + " values each",
               workers),
        [&] {
            // The sweep lives inside the unlocked block, where no Python object may be touched.
            // The block fills plain vectors declared outside it, and the numpy arrays are made
            // from them once the lock is held again.
            OrbitSweep diagram(copy->Model(), sweep, var->Index, {transient, record});
            diagram.WatchCycles = cycles;
            RunSweep(diagram, workers, interruption);
            found = std::move(diagram.Cycles);
            // Only the values each run recorded, in order of the parameter.
            for (std::size_t k = 0; k < points; ++k) {
                // Point k has record places in the diagram, of which the first Counts[k] are
                // filled. With record 100 and 40 values recorded, point 2 takes places 200 to 239
                // and leaves 240 to 299 out.
                const auto at = static_cast<std::ptrdiff_t>(k * record);
                // The parameter is repeated once per recorded value, so both results have the same
                // length and can be plotted against each other directly. A run that recorded
                // nothing adds nothing. The index counts from the start of the whole sweep, hence
                // sweep.First + k.
                params.insert(params.end(), diagram.Counts[k],
                              sweep.ValueInPrecision(sweep.First + k, inDouble));
                if (inDouble)
                    doubles.insert(doubles.end(), diagram.DoubleValues.begin() + at,
                                   diagram.DoubleValues.begin() + at + diagram.Counts[k]);
                else
                    values.insert(values.end(), diagram.Values.begin() + at,
                                  diagram.Values.begin() + at + diagram.Counts[k]);
            }
        });
    // Comes after the lock is back, because it raises a Python exception, and before any result is
    // made, so a stopped sweep does not return a partial diagram.
    interruption.RaiseIfStopped();
    // The length is read before the vectors are moved from; afterwards their size could no longer
    // be relied on.
    const auto k = static_cast<py::ssize_t>(params.size());
    return WithCycles(py::make_tuple(HandOver(std::move(params), {k}),
                                     inDouble ? HandOver(std::move(doubles), {k})
                                              : HandOver(std::move(values), {k})),
                      cycles, found, {static_cast<py::ssize_t>(points)});
}

// Turns the Python side's word into the setting. Names must match exactly, case included, and None
// arrives here as the text "none". Anything else is a ValueError instead of a silent default.
OrbitCarry CarryNamed(const std::string& name) {
    if (name == "none")
        return OrbitCarry::None;
    if (name == "up")
        return OrbitCarry::Up;
    if (name == "both")
        return OrbitCarry::Both;
    throw py::value_error("carry must be None, 'up' or 'both'");
}

// (param float64 [k], values float32 [k, plots] (float64 for a double-precision model), start
// uint32 [k], down bool [k]): every recorded state, in order of the points (the value, then the
// start; down after up).
py::tuple Orbit(const LoadedModel& model, const SweepArgs& vary,
                const std::vector<std::string>& plots, uint64_t transient, std::size_t record,
                std::size_t starts, std::optional<std::pair<double, double>> startBox,
                const std::string& carry, std::optional<WindowArgs> window,
                std::optional<unsigned> threads) {
    // Every check on the arguments is made before the model is copied and the lock released, so a
    // wrong call fails at once and with the lock held, as the Python exceptions need.
    VaryRange sweep = MakeSweep(model, vary);
    // The order of the names is kept: it becomes the order of the columns in the returned values.
    std::vector<int16_t> vars;
    for (const std::string& plot : plots) {
        const auto var = FindValueTarget(model.Model(), plot);
        if (!var || var->Is != ValueTarget::Kind::StartValue)
            throw py::key_error(plot);
        vars.push_back(var->Index);
    }
    if (vars.empty())
        throw py::value_error("plot names no variable");
    OrbitSettings settings;
    settings.Transient = transient;
    settings.Record = record;
    // 0 starts count as 1. The size check below multiplies by this number, and a 0 there would let
    // any size pass.
    settings.Starts = std::max<std::size_t>(starts, 1);
    if (startBox) {
        settings.StartBox = true;
        settings.BoxLow = startBox->first;
        settings.BoxHigh = startBox->second;
    }
    settings.Carry = CarryNamed(carry);
    // A carried run begins where the run at the neighbouring value ended, so a part of the sweep
    // cannot be computed alone. A window that covers everything is still accepted: with 500
    // values, (0, 500) passes and (0, 250) is refused.
    if (settings.Carry != OrbitCarry::None) {
        if (window && (window->first != 0 || window->second != sweep.Count))
            throw py::value_error("a carried sweep is made whole, in no window");
        if (sweep.Target.Is == ValueTarget::Kind::StartValue)
            throw py::value_error("carry: " + std::get<0>(vary) +
                                  " is a start value, which the carried state replaces");
    }
    SetWindow(sweep, window);
    const std::size_t points = sweep.Points();
    CheckProduct(points, record, "the orbit diagram");
    // The check above has to come first, as points * record is formed here by plain
    // multiplication. The 2 leaves room for an upward and a downward pass, and it is counted for
    // every carry setting, so the check errs on the large side. For 1,000 points, 200 values, 2
    // variables and 3 starts it tests 200,000 against a factor of 12.
    CheckProduct(points * record, vars.size() * settings.Starts * 2, "the orbit diagram");
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    std::vector<double> params;
    std::vector<float> values;
    std::vector<double> doubles; // a double-precision model's values
    const bool inDouble = copy->Model().IsDouble();
    std::vector<uint32_t> startOf;
    // Flags are gathered as bytes because the numpy array of bools is a Python object and cannot
    // be made while the lock is released. They are copied into one below.
    std::vector<uint8_t> down;
    const unsigned workers = Threads(threads);
    const std::size_t n = vars.size();
    WithoutLock(
        Making("the orbit diagram",
               std::to_string(points) + " points, " + std::to_string(record) + " values each",
               workers),
        [&] {
            OrbitSweep diagram(copy->Model(), sweep, vars, settings);
            RunSweep(diagram, workers, interruption);
            // Only the values each run recorded, in order of the points.
            for (std::size_t k = 0; k < diagram.Points(); ++k) {
                const uint32_t count = diagram.Counts[k];
                // A recorded state takes n neighbouring values, one per plotted variable, so
                // offsets are in values and not in states. With record 100 and n 2, run 3 begins
                // at 600, and 40 recorded states end at 680.
                const auto at = static_cast<std::ptrdiff_t>(k * record * n);
                const auto end = at + static_cast<std::ptrdiff_t>(count * n);
                params.insert(params.end(), count,
                              sweep.ValueInPrecision(diagram.ValueIndex(k), inDouble));
                if (inDouble)
                    doubles.insert(doubles.end(), diagram.DoubleValues.begin() + at,
                                   diagram.DoubleValues.begin() + end);
                else
                    values.insert(values.end(), diagram.Values.begin() + at,
                                  diagram.Values.begin() + end);
                // The start and direction are repeated once per recorded state, like the
                // parameter, so row i of every returned array describes the same state.
                startOf.insert(startOf.end(), count, static_cast<uint32_t>(diagram.StartOf(k)));
                down.insert(down.end(), count, diagram.Down(k) ? 1 : 0);
            }
        });
    interruption.RaiseIfStopped();
    const auto k = static_cast<py::ssize_t>(params.size());
    py::array_t<bool> downs({k});
    std::copy(down.begin(), down.end(), downs.mutable_data());
    // The values were appended state by state, which is the row order this shape expects: one row
    // per state, one column per plotted variable.
    const std::vector<py::ssize_t> shape{k, static_cast<py::ssize_t>(n)};
    return py::make_tuple(HandOver(std::move(params), {k}),
                          inDouble ? HandOver(std::move(doubles), shape)
                                   : HandOver(std::move(values), shape),
                          HandOver(std::move(startOf), {k}), downs);
}

// Follows one trajectory on the copy, so there is no work queue to ask whether to go on. Instead
// the work runs under RunAsking, and the estimate is given the stop flag to look at.
py::tuple LyapunovRun(const LoadedModel& model, uint64_t transient, uint64_t steps,
                      int directions) {
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    RunExponents exponents;
    WithoutLock("the estimate of exponents", [&] {
        interruption.RunAsking([&] {
            // The copy carries the state the caller's model is in, which may be many steps into a
            // run. Without the reset the transient would begin from there and the result would
            // depend on what was done before.
            copy->Model().ResetToInitialState();
            exponents = ExponentsOfRun(copy->Model(), {transient, steps, directions},
                                       interruption.StopFlag());
        });
    });
    interruption.RaiseIfStopped();
    const LyapunovEstimate& estimate = exponents.Estimate;
    // The step means something only when the trajectory became undefined, so None is given
    // otherwise. Both branches are written as py::object because the conditional operator needs a
    // common type, and an integer and None have none of their own.
    py::object step = estimate.Undefined ? py::object(py::int_(estimate.UndefinedAtStep))
                                         : py::object(py::none());
    py::object from = py::none();
    py::object period = py::none();
    // Without a cycle both values stay None, so a caller can test either one.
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
    // The working copy is taken here, while the lock is still held; the starts are then run from
    // that copy, and later changes to the caller's model do not reach them.
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    EnsembleEstimate estimate;
    const unsigned workers = Threads(threads);
    WithoutLock(Making("the ensemble", std::to_string(starts) + " starts", workers), [&] {
        // EnsembleExponents runs its own sweep and takes the control as an argument, so the
        // control is filled in here instead of in RunSweep. That is also why the out-of-memory
        // flag has to be looked at separately below.
        SweepControl control;
        control.Threads = workers;
        control.KeepGoing = interruption.Asker();
        copy->Model().ResetToInitialState();
        estimate = EnsembleExponents(copy->Model(), {transient, steps, directions},
                                     {starts, spread}, control);
    });
    // A Ctrl-C is reported first. Out of memory is tested next, before the means and errors are
    // turned into arrays, so incomplete figures do not get out.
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
    // The number of directions is a signed int. Cast directly, -1 would become the largest
    // std::size_t and the size check would test a meaningless product; the max turns it into 1
    // first.
    CheckProduct(points, static_cast<std::size_t>(std::max(directions, 1)),
                 "the sweep of exponents");
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    std::vector<double> values;
    std::vector<std::optional<OrbitCycle>> found;
    // Width of a result row. It is taken from the sweep's own Directions after the run and not
    // from the argument, so the second dimension fits the number of values the sweep holds.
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
                    // The sweep object ends with this block, so its arrays are moved out and not
                    // copied. Its Directions is read here for the same reason.
                    values = std::move(exponents.Values);
                    found = std::move(exponents.Cycles);
                });
    interruption.RaiseIfStopped();
    // One row per point of the window and one column per exponent. The column dimension stays even
    // when there is one exponent, so the Python side gets two dimensions in both cases.
    return WithCycles(HandOver(std::move(values),
                               {static_cast<py::ssize_t>(points), static_cast<py::ssize_t>(each)}),
                      cycles, found, {static_cast<py::ssize_t>(points)});
}

// Exact names only; an unknown one is a ValueError. Plane calls this while the lock is held and
// before the model is copied, so a misspelt measure costs no work.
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
    // The first range gives the columns and the second the rows. Each has a window of its own, so
    // any rectangle of the plane can be computed alone, with the values its points have in the
    // whole plane.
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
    // Rows come first, as numpy expects: 400 values of x and 300 of y give the shape (300, 400),
    // and element [j, i] belongs to value j of y and value i of x. The cycle arrays share this
    // shape.
    const std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(rows),
                                         static_cast<py::ssize_t>(columns)};
    return WithCycles(HandOver(std::move(values), shape), cycles, found, shape);
}

// Works in two stages: a search from many starts on several threads, then, if asked for, a test of
// which points lie on the attractor. The second stage needs the finished list of the first, and
// each stage can be interrupted.
py::list Fixed(const LoadedModel& model, int maxPeriod,
               std::optional<std::pair<double, double>> box, std::size_t starts,
               std::optional<unsigned> threads, bool orbitOrder, bool raiseStarts,
               bool attractor) {
    // The count is checked here because the search and the text of a possible MemoryError both use
    // it. The message names the limit, so it stays right when MostStarts changes.
    if (starts < 1 || starts > MostStarts)
        throw py::value_error("starts must be from 1 to " + std::to_string(MostStarts) + ", not " +
                              std::to_string(starts));
    FixedPointSettings settings;
    settings.MaxPeriod = maxPeriod;
    settings.Starts = starts;
    settings.OrbitOrder = orbitOrder;
    settings.RaiseStarts = raiseStarts;
    SetSearchBox(model.Model(), box, settings);
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    std::vector<PeriodicPoint> points;
    const unsigned workers = Threads(threads);
    // The asker is fetched once, before the lock is released. The search passes a number to its
    // callback, which the lambda ignores, since whether to go on depends on the interruption
    // alone.
    const std::function<bool()> ask = interruption.Asker();
    WithoutLock(
        Making("the search of fixed points",
               std::to_string(starts) + " starts, periods up to " + std::to_string(maxPeriod),
               workers),
        [&] {
            points = FindPeriodicPoints(copy->Model(), settings, workers,
                                        [&](std::size_t) { return ask(); });
        });
    // Raised before the second stage, which would otherwise test an incomplete list of points.
    interruption.RaiseIfStopped();
    // With attractor, whether each lies on the attractor of the start's orbit, as fixed
    // --attractor finds it.
    std::optional<AttractorPoints> on;
    // One orbit is followed here, so the stop comes through the flag and RunAsking and not through
    // the asker. The settings are those of LoneAttractorSettings, which the module also publishes
    // as ATTRACTOR_DEFAULTS.
    if (attractor) {
        WithoutLock("the attractor of the start's orbit", [&] {
            interruption.RunAsking([&] {
                on = PeriodicPointsOnAttractor(copy->Model(), settings, LoneAttractorSettings(),
                                               points, interruption.StopFlag());
            });
        });
        // The check after the search knows nothing of a stop during this stage. Without a second
        // one, a half-made answer would be returned.
        interruption.RaiseIfStopped();
    }
    py::list found;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const PeriodicPoint& point = points[k];
        const auto n = static_cast<py::ssize_t>(point.State.size());
        const auto m = static_cast<py::ssize_t>(point.Multipliers.size());
        // None says that the question was not asked and False that the point is not on the
        // attractor, so the two cannot be confused. The answers are matched to the points by
        // index, so neither list may be reordered.
        const py::object onAttractor =
            on ? py::object(py::bool_(static_cast<bool>(on->On[k]))) : py::object(py::none());
        found.append(py::make_tuple(point.Period, Array(point.State, {n}),
                                    Array(point.Multipliers, {m}), point.Stable, point.Orbit,
                                    onAttractor));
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
    // The continuation moves along a constant of the model. A start value is found by the same
    // lookup, but it is refused like an unknown name.
    if (!target || target->Is != ValueTarget::Kind::Constant)
        throw py::key_error("the model has no constant " + name);
    // Written as a negation so that a NaN is refused as well: every comparison with NaN is false,
    // so a test for from >= to would let it through. Equal ends are refused too.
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
    // A request below 2 points is raised to 2 instead of being refused.
    settings.MaxPoints = std::max<std::size_t>(maxPoints, 2);
    settings.SwitchAtFlip = switchAtFlip;
    settings.Starts = starts;
    settings.Threads = Threads(threads);
    // Made only to have SetSearchBox work out the box, by the same rule as in the search of fixed
    // points. Its two limits are taken over and the rest is dropped.
    FixedPointSettings search;
    SetSearchBox(model.Model(), box, search);
    settings.Low = search.Low;
    settings.High = search.High;
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    if (start) {
        // The length is tested before the start is handed on, so RefineStart gets one value for
        // each variable of the model.
        if (start->size() != static_cast<std::size_t>(copy->Model().VarCount))
            throw py::value_error("start needs a value for every variable");
        // Needs the constant, the lower end and the period, so it comes after those settings are
        // filled in. The start is stored after the call, so a change the call makes to it goes
        // into the continuation. A start that is refused ends the call before any branch is
        // followed.
        if (!RefineStart(copy->Model(), settings, *start))
            throw py::value_error("the start is not a fixed point of the iterate " +
                                  std::to_string(period) + " at " + name + " = " +
                                  std::to_string(from));
        settings.Start = *start;
    }
    Interruption interruption;
    const std::atomic<bool>* stop = interruption.StopFlag();
    // Reads an atomic flag and no Python object, so it can be called while the lock is released.
    // It holds a pointer obtained from the interruption, so it must not be called after that
    // object is gone.
    settings.KeepGoing = [stop] { return !stop->load(); };
    ContinuationResult result;
    {
        // The braces limit how long the lock is released: it is taken back at the closing one,
        // also when an exception passes through, and the Python calls below depend on that.
        py::gil_scoped_release unlocked;
        interruption.RunAsking([&] { result = ContinueFixedPoints(copy->Model(), settings); });
    }
    interruption.RaiseIfStopped();
    const auto n = static_cast<py::ssize_t>(copy->Model().VarCount);
    py::list branches;
    for (const Branch& branch : result.Branches) {
        const auto k = static_cast<py::ssize_t>(branch.Points.size());
        // A branch is flattened into one vector per quantity, point after point, so states and
        // multipliers can become arrays of k rows and n columns.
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
            // A row must have n entries for the array to be rectangular, so a point with fewer
            // multipliers is filled up with NaN. With 3 variables and one known multiplier m the
            // row is m, NaN, NaN. The copy is needed because the point itself is const.
            m.resize(static_cast<std::size_t>(n), std::complex<double>(NAN, NAN));
            multipliers.insert(multipliers.end(), m.begin(), m.end());
            stable.mutable_data()[i] = point.Stable;
            points.append(std::string(SpecialName(point.Kind)));
        }
        // A negative FromFlip marks a branch that did not come from a flip and becomes None in
        // Python.
        branches.append(py::make_tuple(
            branch.Period, branch.FromFlip < 0 ? py::object(py::none()) : py::int_(branch.FromFlip),
            Array(parameters, {k}), Array(states, {k, n}), Array(multipliers, {k, n}), stable,
            points, std::string(BranchEndName(branch.End))));
    }
    py::list special;
    // The branch number given out is the index into the list of branches made above, which keeps
    // the order of the result, so Python can look the branch up with it. The period is read from
    // that branch, as the point does not carry it here.
    for (const SpecialPoint& point : result.Special) {
        const BranchPoint& p = point.Point;
        // Multipliers are given at their own length here, without NaN filling, since each point
        // has an array to itself. The angle has a meaning for a Neimark-Sacker point and is None
        // for the other kinds.
        special.append(
            py::make_tuple(std::string(SpecialName(p.Kind)), point.Branch,
                           result.Branches[point.Branch].Period, p.Parameter, Array(p.State, {n}),
                           Array(p.Multipliers, {static_cast<py::ssize_t>(p.Multipliers.size())}),
                           p.Kind == SpecialKind::NeimarkSacker ? py::object(py::float_(p.Angle))
                                                                : py::object(py::none())));
    }
    py::list cascades;
    py::list ratios;
    // The two lists are filled together, so entry i of the ratios belongs to cascade i, also when
    // a cascade has too few flips to give a ratio.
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
    // The accepted names come from SpecialName, the same function that labels the points in the
    // results, so a kind read from a continuation can be passed back in here. The list holds the
    // kinds a curve can be followed for; other names leave the kind empty and are refused.
    for (const SpecialKind k : {SpecialKind::Fold, SpecialKind::Flip, SpecialKind::NeimarkSacker})
        if (SpecialName(k) == kindName)
            kind = k;
    if (!kind)
        throw py::value_error("point must be LP, PD or NS, not " + kindName);
    const auto a = FindValueTarget(model.Model(), nameA);
    const auto b = FindValueTarget(model.Model(), nameB);
    // Both lookups are tested before either index is used, because the comparison below reads
    // through the optionals. The pair carries the name along, so the message tells which of the
    // two is wrong.
    for (const auto& [target, name] : {std::pair{a, nameA}, std::pair{b, nameB}})
        if (!target || target->Is != ValueTarget::Kind::Constant)
            throw py::key_error("the model has no constant " + name);
    // With the same constant twice there would be one direction to move in, not a plane, so this
    // is refused.
    if (a->Index == b->Index)
        throw py::value_error("both vary " + nameA);
    // Negated comparisons, so that a NaN in any of the four limits is refused too.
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
    // A number of starts outside the limits is brought to the nearest one here, where the
    // one-constant continuation raises an error: 0 becomes 1.
    branches.Starts = std::clamp<std::size_t>(starts, 1, MostStarts);
    branches.Threads = Threads(threads);
    FixedPointSettings search;
    SetSearchBox(model.Model(), box, search);
    branches.Low = search.Low;
    branches.High = search.High;
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    // The second constant is not varied while the first point is sought, so the curve begins at
    // the value the model holds for it. That value must lie in the given range, ends included. The
    // test is negated so that a NaN is refused as well.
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
            // Two stages share one unlocked block. The first follows fixed points along the first
            // constant with the second held still; the first special point of the wanted kind then
            // becomes the start of the curve over both. Later matches are passed over by the found
            // flag, so one curve is made at most.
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
                // The period of the branch the point lies on, not the one the caller gave, so a
                // point on a branch of another period is followed with the iterate it belongs to.
                settings.Period = result.Branches[point.Branch].Period;
                settings.Kind = *kind;
                settings.Step = step;
                settings.MaxPoints = branches.MaxPoints;
                settings.Low = branches.Low;
                settings.High = branches.High;
                // Both stages ask the same flag, so a Ctrl-C works whichever of them is running.
                settings.KeepGoing = branches.KeepGoing;
                curve = ContinueSpecialCurve(copy->Model(), settings, point.Point.State,
                                             point.Point.Parameter, startB);
            }
        });
    }
    // Has to come before the test of found. A search that was stopped early has perhaps not
    // reached the point yet, and it would otherwise be reported as having none.
    interruption.RaiseIfStopped();
    if (!found)
        throw py::value_error("the continuation along " + nameA + " finds no " + kindName);
    const auto k = static_cast<py::ssize_t>(curve.Points.size());
    const auto n = static_cast<py::ssize_t>(copy->Model().VarCount);
    std::vector<double> as, bs, states, angles;
    std::vector<std::complex<double>> multipliers;
    // The points of the curve are split into one vector per quantity, all in the same order, so
    // entry i of each array describes the same point.
    for (const CurvePoint& point : curve.Points) {
        as.push_back(point.A);
        bs.push_back(point.B);
        states.insert(states.end(), point.State.begin(), point.State.end());
        std::vector<std::complex<double>> mu = point.Multipliers;
        // Filled with NaN up to one entry per variable, so that the rows of the multiplier array
        // have equal length.
        mu.resize(static_cast<std::size_t>(n), std::complex<double>(NAN, NAN));
        multipliers.insert(multipliers.end(), mu.begin(), mu.end());
        angles.push_back(point.Angle);
    }
    // Angles are gathered for every kind but given out for a Neimark-Sacker curve alone; a fold or
    // flip curve gets None in their place.
    return py::make_tuple(Array(as, {k}), Array(bs, {k}), Array(states, {k, n}),
                          Array(multipliers, {k, n}),
                          *kind == SpecialKind::NeimarkSacker ? py::object(Array(angles, {k}))
                                                              : py::object(py::none()),
                          std::string(BranchEndName(curve.End)));
}

// Used by Basins and by BasinFindings, so that findings computed in windows follow the same
// settings as a grid computed in one call.
BasinSettings MakeBasinSettings(uint64_t transient, uint64_t steps, int maxPeriod, double tolerance,
                                std::size_t cells) {
    BasinSettings settings;
    settings.Transient = transient;
    settings.Steps = steps;
    settings.MaxPeriod = maxPeriod;
    settings.Tolerance = tolerance;
    settings.Cells = cells;
    return settings;
}

// Reads one or two ranges of start values. Without a second range the rows are the points of the
// first; with one, the first range gives the columns and stays whole, so a window cuts the grid
// into complete rows.
std::vector<VaryRange> MakeStarts(const LoadedModel& model, const std::vector<SweepArgs>& vary,
                                  std::optional<WindowArgs> rows) {
    std::vector<VaryRange> starts;
    for (const SweepArgs& args : vary) {
        starts.push_back(MakeSweep(model, args));
        if (starts.back().Target.Is != ValueTarget::Kind::StartValue)
            throw py::value_error("basins vary start values: " + std::get<0>(args) +
                                  " is no variable");
    }
    // Stands before SetWindow because back() on an empty vector is undefined.
    if (starts.empty() || starts.size() > 2)
        throw py::value_error("basins take one or two varied start values");
    // A window of rows: of the second range, or of the first when there is one.
    SetWindow(starts.back(), rows);
    return starts;
}

// A point of a model's state, float64 in double precision, float32 in single.
py::array PointArray(const std::vector<double>& values, bool wide) {
    const std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(values.size())};
    if (wide)
        return Array(values, shape);
    return Array(std::vector<float>(values.begin(), values.end()), shape);
}

// (labels int32, [(period, point, starts)], escaped, undefined), the points in the precision
// of the model (wide: double).
py::tuple Labelled(const BasinAtlas::Labelled& found, std::vector<py::ssize_t> shape, bool wide) {
    // The labels come as one flat list, row by row, and get their grid form from the shape. The
    // attractors are listed in the order the atlas holds them.
    py::list attractors;
    for (const BasinAttractor& attractor : found.Attractors)
        attractors.append(
            py::make_tuple(attractor.Period, PointArray(attractor.Point, wide), attractor.Starts));
    return py::make_tuple(Array(found.Labels, std::move(shape)), attractors, found.Escaped,
                          found.Unsettled);
}

// For two ranges the second comes first, as rows: 400 values of the first and 300 of the second
// give (300, 400). This is the same layout as that of a plane.
std::vector<py::ssize_t> GridShape(const std::vector<VaryRange>& starts) {
    if (starts.size() == 1)
        return {static_cast<py::ssize_t>(starts[0].Points())};
    return {static_cast<py::ssize_t>(starts[1].Points()),
            static_cast<py::ssize_t>(starts[0].Points())};
}

py::tuple Basins(const LoadedModel& model, const std::vector<SweepArgs>& vary, uint64_t transient,
                 uint64_t steps, int maxPeriod, double tolerance, std::size_t cells,
                 std::optional<unsigned> threads) {
    std::vector<VaryRange> starts = MakeStarts(model, vary, std::nullopt);
    // Worked out now because the ranges are moved into the sweep below and cannot be asked
    // afterwards. The shape also gives the number of starts for the text of a MemoryError.
    const std::vector<py::ssize_t> shape = GridShape(starts);
    CheckProduct(starts[0].Points(), starts.back().Points(), "the basins");
    const BasinSettings settings = MakeBasinSettings(transient, steps, maxPeriod, tolerance, cells);
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    GridBasins grid;
    const unsigned workers = Threads(threads);
    WithoutLock(
        Making("the basins",
               std::to_string(shape.size() == 1 ? shape[0] : shape[0] * shape[1]) + " starts",
               workers),
        [&] {
            SweepControl control;
            control.Threads = workers;
            control.KeepGoing = interruption.Asker();
            grid = BasinsOfGrid(copy->Model(), std::move(starts), settings, control);
            // Thrown inside the block so that WithoutLock sees it together with the text of what
            // was being made.
            if (grid.Outcome.OutOfMemory)
                throw std::bad_alloc();
        });
    interruption.RaiseIfStopped();
    return Labelled(grid.Labelled, shape, model.Model().IsDouble());
}

// The findings of a window of rows of the grid, for an atlas made elsewhere:
// (kinds uint8 [k], periods int32 [k], points [k, MaxPeriod x n] (float32, float64 for a
// double-precision model), keys uint64 [k, sketch], key counts uint32 [k]).
py::tuple BasinFindings(const LoadedModel& model, const std::vector<SweepArgs>& vary,
                        uint64_t transient, uint64_t steps, int maxPeriod, double tolerance,
                        std::size_t cells, std::optional<WindowArgs> rows,
                        std::optional<unsigned> threads) {
    // The window cuts rows, so several calls with neighbouring windows cover the grid between
    // them. Joined in row order, their findings can be passed to BasinAtlasOf.
    std::vector<VaryRange> starts = MakeStarts(model, vary, rows);
    CheckProduct(starts[0].Points(), starts.back().Points(), "the basins");
    const BasinSettings settings = MakeBasinSettings(transient, steps, maxPeriod, tolerance, cells);
    const std::unique_ptr<LoadedModel> copy = WorkingCopy(model);
    Interruption interruption;
    const unsigned workers = Threads(threads);
    // Length of one row of points: room for the longest cycle, with one value per variable for
    // each of its points. For period 64 and 2 variables that is 128. Both factors are raised to at
    // least 1, which also keeps a negative period from turning into a huge unsigned number.
    const std::size_t each = static_cast<std::size_t>(std::max(maxPeriod, 1)) *
                             static_cast<std::size_t>(std::max<int>(model.Model().VarCount, 1));
    std::vector<uint8_t> kinds;
    std::vector<int32_t> periods;
    std::vector<float> points;
    std::vector<double> doublePoints;
    const bool wide = model.Model().IsDouble();
    std::vector<uint64_t> keys;
    std::vector<uint32_t> counts;
    std::size_t k = 0;
    WithoutLock(Making("the basins' findings", "a window of starts", workers), [&] {
        BasinSweep sweep(copy->Model(), std::move(starts), settings);
        RunSweep(sweep, workers, interruption);
        k = sweep.Count();
        // Spreads the findings over parallel arrays, in slot order, because plain arrays can be
        // joined and handed between processes more easily than objects. Row j of every array
        // describes the same start.
        for (std::size_t slot = 0; slot < k; ++slot) {
            const BasinFinding finding = sweep.Finding(slot);
            kinds.push_back(static_cast<uint8_t>(finding.Kind));
            periods.push_back(finding.Period);
            if (wide)
                doublePoints.insert(doublePoints.end(), finding.Points.begin(),
                                    finding.Points.end());
            else
                points.insert(points.end(), finding.Points.begin(), finding.Points.end());
            // Adds the keys a finding has, then zeros up to BasinSketchCells, so that the rows are
            // equally long. This needs a finding to hold no more keys than that, or the
            // subtraction would wrap. The true number goes into counts, since a filled-in 0 cannot
            // be told from a key by looking at it.
            keys.insert(keys.end(), finding.Keys.begin(), finding.Keys.end());
            keys.resize(keys.size() + BasinSketchCells - finding.Keys.size(), 0);
            counts.push_back(static_cast<uint32_t>(finding.Keys.size()));
        }
    });
    interruption.RaiseIfStopped();
    const auto rowsOf = static_cast<py::ssize_t>(k);
    return py::make_tuple(
        HandOver(std::move(kinds), {rowsOf}), HandOver(std::move(periods), {rowsOf}),
        wide ? HandOver(std::move(doublePoints), {rowsOf, static_cast<py::ssize_t>(each)})
             : HandOver(std::move(points), {rowsOf, static_cast<py::ssize_t>(each)}),
        HandOver(std::move(keys), {rowsOf, static_cast<py::ssize_t>(BasinSketchCells)}),
        HandOver(std::move(counts), {rowsOf}));
}

// The findings of every start, in order, named by an atlas as BasinsOfGrid names them; the
// attractors' points float64 when the findings' are (a double-precision model's).
py::tuple BasinAtlasOf(int variables, double tolerance, py::array_t<uint8_t> kinds,
                       py::array_t<int32_t> periods, py::array anyPoints,
                       py::array_t<uint64_t> keys, py::array_t<uint32_t> counts,
                       std::vector<py::ssize_t> shape) {
    // Asked of the array as it came in. After the conversion below the type is double in either
    // case, and the precision of the model could no longer be told.
    const bool wide = anyPoints.dtype().is(py::dtype::of<double>());
    // Floats widen to doubles exactly.
    const auto points = py::array_t<double, py::array::c_style | py::array::forcecast>(anyPoints);
    const auto k = static_cast<std::size_t>(kinds.size());
    // The loop below reads the buffers through bare pointers, so the lengths are compared first:
    // one period and one count per finding, a full row of keys, and points that divide evenly. The
    // k > 0 stands before the remainder to avoid dividing by zero.
    if (periods.size() != kinds.size() || counts.size() != kinds.size() ||
        static_cast<std::size_t>(keys.size()) != k * BasinSketchCells ||
        (k > 0 && points.size() % static_cast<py::ssize_t>(k) != 0))
        throw py::value_error("the findings do not match");
    // The row length is not passed in but follows from the sizes: 768 values for 6 findings make
    // 128 each. Without findings it is 0 and the loop does not run.
    const std::size_t each = k > 0 ? static_cast<std::size_t>(points.size()) / k : 0;
    BasinAtlas atlas(variables, tolerance);
    for (std::size_t j = 0; j < k; ++j) {
        BasinFinding finding;
        // Undoes the cast to uint8 made when the findings were written out, so both sides must use
        // the same numbering of BasinKind.
        finding.Kind = static_cast<BasinKind>(kinds.data()[j]);
        finding.Period = periods.data()[j];
        const std::vector<double> found(points.data() + j * each, points.data() + (j + 1) * each);
        finding.Points = found;
        // The span looks into the numpy buffer without copying it. The count leaves out the zeros
        // that were filled in, and the min keeps the span inside its own row if a count is larger
        // than a row.
        finding.Keys =
            std::span<const uint64_t>(keys.data() + j * BasinSketchCells,
                                      std::min<std::size_t>(counts.data()[j], BasinSketchCells));
        // Order matters, since an atlas names attractors as they are met. Findings computed in
        // windows must be joined in grid order to get the names a single call gives.
        atlas.Add(finding);
    }
    return Labelled(atlas.Finish(), std::move(shape), wide);
}

} // namespace

// Publishes the functions, limits and defaults to the Python side. Arguments without a default
// here must be passed, with None for an optional one. The keyword names are part of the interface:
// renaming one breaks callers that pass it by name.
void BindAnalysis(py::module_& m) {
    m.def("orbit", &Orbit, py::arg("model"), py::arg("vary"), py::arg("plots"),
          py::arg("transient"), py::arg("record"), py::arg("starts"), py::arg("start_box"),
          py::arg("carry"), py::arg("window"), py::arg("threads"));
    m.def("orbit_cycles", &OrbitWithCycles, py::arg("model"), py::arg("vary"), py::arg("plot"),
          py::arg("transient"), py::arg("record"), py::arg("window"), py::arg("threads"),
          py::arg("cycles") = true);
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
          py::arg("starts"), py::arg("threads"), py::arg("orbit_order") = false,
          py::arg("raise_starts") = false, py::arg("attractor") = false);
    m.def("basins", &Basins, py::arg("model"), py::arg("vary"), py::arg("transient"),
          py::arg("steps"), py::arg("max_period"), py::arg("tolerance"), py::arg("cells"),
          py::arg("threads"));
    m.def("basin_findings", &BasinFindings, py::arg("model"), py::arg("vary"), py::arg("transient"),
          py::arg("steps"), py::arg("max_period"), py::arg("tolerance"), py::arg("cells"),
          py::arg("rows"), py::arg("threads"));
    m.def("basin_atlas", &BasinAtlasOf, py::arg("variables"), py::arg("tolerance"),
          py::arg("kinds"), py::arg("periods"), py::arg("points"), py::arg("keys"),
          py::arg("counts"), py::arg("shape"));
    // The limits are given out as values so that the Python side can check against the same
    // numbers as the code here and need not keep a copy.
    m.attr("MOST_STARTS") = MostStarts;
    m.attr("MOST_SWEEP_VALUES") = MostSweepValues;
    // The defaults of the analysis layer's settings, which the Python functions take as
    // theirs.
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
    const BasinSettings basins;
    m.attr("BASINS_DEFAULTS") =
        py::dict(py::arg("transient") = basins.Transient, py::arg("steps") = basins.Steps,
                 py::arg("max_period") = basins.MaxPeriod, py::arg("tolerance") = basins.Tolerance,
                 py::arg("cells") = basins.Cells);
    // Taken from the function that Fixed calls for its attractor test, so what Python shows as
    // defaults is what that test uses.
    const BasinSettings lone = LoneAttractorSettings();
    m.attr("ATTRACTOR_DEFAULTS") =
        py::dict(py::arg("transient") = lone.Transient, py::arg("steps") = lone.Steps,
                 py::arg("max_period") = lone.MaxPeriod, py::arg("tolerance") = lone.Tolerance,
                 py::arg("cells") = lone.Cells);
    const FixedPointSettings fixed;
    m.attr("FIXED_DEFAULTS") =
        py::dict(py::arg("max_period") = fixed.MaxPeriod, py::arg("starts") = fixed.Starts);
    // Gives back a short phrase, or None when the values are fine, and does not raise, so the
    // caller can word its own error. The count is signed so that a negative one reaches the check;
    // an unsigned parameter would have pybind11 reject it with a TypeError before that.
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
            // Reached for a value outside the listed cases alone. It is needed so that every path
            // through the lambda returns something.
            return std::nullopt;
        },
        py::arg("low"), py::arg("high"), py::arg("count"));
    // The same test and the same limit as in CheckProduct, offered on its own so that a result can
    // be judged before a call is made.
    m.def(
        "result_fits",
        [](uint64_t count, uint64_t each) { return ResultFits(count, each, MostCountable); },
        py::arg("count"), py::arg("each"));
    // The underscore in from_ is there because from is a keyword in Python and could not be used
    // to name an argument.
    m.def("continuation", &Continuation, py::arg("model"), py::arg("name"), py::arg("from_"),
          py::arg("to"), py::arg("period"), py::arg("start"), py::arg("step"),
          py::arg("max_points"), py::arg("switch_at_pd"), py::arg("box"), py::arg("starts"),
          py::arg("threads"));
    m.def("continuation2", &Continuation2, py::arg("model"), py::arg("name_a"), py::arg("from_a"),
          py::arg("to_a"), py::arg("name_b"), py::arg("from_b"), py::arg("to_b"), py::arg("point"),
          py::arg("period"), py::arg("step"), py::arg("max_points"), py::arg("box"),
          py::arg("starts"), py::arg("threads"));
    m.def("kaplan_yorke", &KaplanYorkeDimension, py::arg("exponents"));
    // The number of threads that a call uses when it is given None or 0.
    m.def("every_core", &WorkQueue::EveryCore);
}

} // namespace zorv::python
