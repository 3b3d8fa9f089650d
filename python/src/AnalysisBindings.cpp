// The analysis functions of the native part: orbit diagrams, Lyapunov exponents, parameter
// planes and periodic points, computed without the interpreter lock. A Ctrl-C stops a long
// computation: the families of runs ask every tenth of a second whether to go on.

#include "AnalysisBindings.h"

#include "Analysis.h"
#include "Interruption.h"
#include "LoadedModel.h"
#include "NumpyArrays.h"
#include "OutOfMemory.h"
#include "analysis/Lyapunov.h"
#include "analysis/WorkQueue.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <stdexcept>
#include <string>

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
    const unsigned workers = Threads(threads);
    WithoutLock(Making("the orbit diagram",
                       std::to_string(points.Size()) + " points, " + std::to_string(record) +
                           " values each",
                       workers),
                [&] {
                    diagram = MakeOrbitDiagram(copy->Model(), sweep, points, var->Index, transient,
                                               record, workers, interruption.Asker());
                });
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
    WithoutLock("the estimate of exponents", [&] {
        interruption.RunAsking([&] {
            exponents =
                LyapunovOfRun(copy->Model(), transient, steps, directions, interruption.StopFlag());
        });
    });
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
    const unsigned workers = Threads(threads);
    WithoutLock(Making("the sweep of exponents",
                       std::to_string(points.Size()) + " points, " +
                           (directions > 1 ? std::to_string(directions) + " exponents each"
                                           : std::string("1 exponent each")),
                       workers),
                [&] {
                    exponents = LyapunovOfSweep(copy->Model(), sweep, points, transient, steps,
                                                directions, workers, interruption.Asker());
                });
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
    const unsigned workers = Threads(threads);
    WithoutLock(
        Making("the plane",
               std::to_string(columns.Size()) + "×" + std::to_string(rows.Size()) + " points",
               workers),
        [&] {
            tile = MakePlaneTile(copy->Model(), first, second, columns, rows, settings, workers,
                                 interruption.Asker());
        });
    interruption.RaiseIfStopped();
    return HandOver(std::move(tile.Values), {static_cast<py::ssize_t>(rows.Size()),
                                             static_cast<py::ssize_t>(columns.Size())});
}

py::list Fixed(const LoadedModel& model, int maxPeriod,
               std::optional<std::pair<double, double>> box, std::size_t starts,
               std::optional<unsigned> threads, bool orbitOrder, bool raiseStarts) {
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
    const KeepGoing ask = interruption.Asker();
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
                                    Array(point.Multipliers, {m}), point.Stable, point.Orbit));
    }
    return found;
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
          py::arg("starts"), py::arg("threads"), py::arg("orbit_order") = false,
          py::arg("raise_starts") = false);
    m.attr("MOST_STARTS") = MostStarts;
    m.def("kaplan_yorke", &KaplanYorkeDimension, py::arg("exponents"));
    m.def("every_core", &WorkQueue::EveryCore);
}

} // namespace zorv::python
