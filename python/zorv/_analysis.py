"""Families of runs and what they measure, as zorv-explore computes them: orbit diagrams,
Lyapunov exponents, parameter planes, fixed points and cycles.

Every run is a copy of the model with its varied values set, started from the initial state;
value k of a sweep (name, FROM, TO, COUNT) is FROM + k (TO - FROM) / (COUNT - 1) in double,
rounded to single. Results never depend on the number of threads.

threads: worker threads, default every core. Where the system refuses threads (a memory limit
that cannot hold their stacks) the work is done on those it gives; memory that runs out raises
MemoryError saying for what, e.g. "not enough memory for the plane (20000×20000 points,
threads=300)", and never ends the interpreter.
"""

from __future__ import annotations

import math
import numbers
import warnings
from typing import List, NamedTuple, Optional, Sequence, Tuple

import numpy as np

from . import _core
from ._model import Model, _whole_number

__all__ = ["Attractor", "Basins", "Branch", "Continuation", "CycledOrbit", "Curve",
           "EnsembleExponents", "Exponents", "OrbitDiagram", "PeriodicPoint", "SpecialPoint",
           "SweepValues", "basins", "continuation", "continuation2", "fixed", "kaplan_yorke",
           "lyapunov", "orbit", "plane"]

_UINT64_MAX = 2**64 - 1
Vary = Tuple[str, float, float, int]
Window = Tuple[int, int]

# The defaults of the analysis layer's sweeps, zorv-explore's too.
_ORBIT = _core.ORBIT_DEFAULTS
_LYAPUNOV = _core.LYAPUNOV_DEFAULTS
_PLANE = _core.PLANE_DEFAULTS
_FIXED = _core.FIXED_DEFAULTS
_BASINS = _core.BASINS_DEFAULTS


class PeriodicPoint(NamedTuple):
    """A fixed point of the map's iterate of the least period: its state, the multipliers
    (eigenvalues of that iterate's Jacobian, by falling modulus) and whether all lie inside the
    unit circle; orbit numbers the cycles from 1, in order of period, then of each cycle's
    least point; on_attractor, with attractor=True, whether it lies on the attractor of the
    start's orbit (None without; no field of the tuple, whose fields stay five)."""

    period: int
    point: np.ndarray
    multipliers: np.ndarray
    stable: bool
    orbit: int
    on_attractor = None


class _PointOnAttractor(PeriodicPoint):
    """A PeriodicPoint that says whether it lies on the attractor."""

    def __new__(cls, period, point, multipliers, stable, orbit, on_attractor):
        made = super().__new__(cls, period, point, multipliers, stable, orbit)
        made.on_attractor = on_attractor
        return made

    def __getnewargs__(self):
        return (*self, self.on_attractor)


def _model(model: Model) -> "_core.CoreModel":
    if not isinstance(model, Model):
        raise TypeError(f"expected a zorv.Model, not {type(model).__name__}")
    model.check_runnable()
    return model._core


def _real(value: object, what: str) -> float:
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{what} must be a real number, not {type(value).__name__}")
    number = float(value)
    if not math.isfinite(number):
        raise ValueError(f"{what} must be finite, not {number}")
    return number


def _vary(model: Model, vary: object) -> Vary:
    """(name, FROM, TO, COUNT) checked as zorv-explore checks --vary."""
    if not isinstance(vary, (tuple, list)) or len(vary) != 4:
        raise TypeError("vary must be a tuple (name, from, to, count)")
    name, low, high, count = vary
    if not isinstance(name, str):
        raise TypeError(f"the varied name must be str, not {type(name).__name__}")
    normal = _core.normalize(name)
    if normal is None or model._core.find(normal) == 0:
        raise KeyError(f"the model has no constant or variable {name}")
    low = _real(low, "from")
    high = _real(high, "to")
    # The count's range first, in Python's words; then the rule of every sweep, the core's.
    count = _whole_number(count, "count", 1, _core.MOST_SWEEP_VALUES)
    if _core.vary_fault(low, high, count) is not None:
        raise ValueError(f"vary {name}: from must be below to, unless they are equal with "
                         f"count 1")
    return (normal, low, high, count)


def _threads(threads: Optional[int]) -> Optional[int]:
    return None if threads is None else _whole_number(threads, "threads", 1, 4096)


def _count(value: object, what: str, low: int = 0) -> int:
    return _whole_number(value, what, low, _UINT64_MAX)


def _window(window: object, count: int, what: str) -> Optional[Window]:
    if window is None:
        return None
    if not isinstance(window, (tuple, list)) or len(window) != 2:
        raise TypeError(f"{what} must be a pair (first, end)")
    first = _whole_number(window[0], f"{what}'s first", 0, count)
    end = _whole_number(window[1], f"{what}'s end", first, count)
    return (first, end)


class OrbitDiagram(NamedTuple):
    """An orbit diagram from several starts or with a carried state: every recorded state's
    parameter, its values (float32, float64 for a double-precision model; [k] for one plotted
    variable, [k, variables] for several), the start it ran from (0..starts-1), and whether it
    belongs to the sweep down."""

    param: np.ndarray
    value: np.ndarray
    start: np.ndarray
    down: np.ndarray


def _plots(model: Model, plot: object) -> List[str]:
    names = [plot] if isinstance(plot, str) else plot
    if not isinstance(names, (list, tuple)) or not names:
        raise TypeError("plot must be a variable's name or a list of them")
    for name in names:
        if not isinstance(name, str):
            raise TypeError(f"plot must be a variable's name, not {type(name).__name__}")
        if _core.normalize(name) not in model.variables:
            raise KeyError(f"the model has no variable {name}")
    return [_core.normalize(name) for name in names]


class SweepValues(np.ndarray):
    """A sweep's results (float64) with cycles=True: per point of the sweep, cycle_from, the
    step from which its orbit repeats itself exactly (-1 for none), and cycle_period (0 for
    none), int64 arrays of the points' shape."""

    cycle_from: np.ndarray
    cycle_period: np.ndarray

    def __array_finalize__(self, obj: object) -> None:
        self.cycle_from = getattr(obj, "cycle_from", None)
        self.cycle_period = getattr(obj, "cycle_period", None)


class CycledOrbit(tuple):
    """(param, value) of an orbit diagram with cycles=True, with cycle_from and cycle_period
    per point of the sweep as SweepValues has them."""

    cycle_from: np.ndarray
    cycle_period: np.ndarray


def _with_cycles(values: np.ndarray, cycle_from: np.ndarray,
                 cycle_period: np.ndarray) -> SweepValues:
    result = values.view(SweepValues)
    result.cycle_from = cycle_from
    result.cycle_period = cycle_period
    return result


def orbit(model: Model, vary: Vary, plot, transient: int = _ORBIT["transient"],
          record: int = _ORBIT["record"], *,
          starts: Optional[int] = None,
          start_box: Optional[Tuple[float, float]] = None,
          carry: Optional[str] = None,
          window: Optional[Window] = None,
          threads: Optional[int] = None, cycles: bool = False):
    """The orbit (bifurcation) diagram: for each value of vary = (name, FROM, TO, COUNT), the
    model runs transient unrecorded iterations, then the value of the variable plot is kept
    after each of the next record ones. A run whose plot variable (or every variable) becomes
    undefined keeps only the values before.

    plot: a variable's name, or a list of them (values [k, variables], in that order).
    starts: runs per value, from starts spread about the start state (each variable within a
        tenth of its size, at least 0.1, either side; start 0 is the start state itself), or
        over start_box = (low, high) in every variable.
    carry: 'up', each value's run starting from the last state of the previous value's (of the
        same start); 'both', up the sweep and then down again. Carried sweeps are made whole.
    window: (first, end), only the points first..end-1 of the sweep (their values as in the
        whole sweep), for cutting a long sweep into pieces.
    cycles: watch every point's orbit for a rounding cycle (one plotted variable, one run a
        value): a CycledOrbit.

    Gives (param float64 [k], value float32 [k]), in order of the parameter, then the step
    (a double-precision model's values float64, and its parameters the unrounded doubles);
    with starts, start_box or carry an OrbitDiagram (param, value, start, down), in order of
    the sweep (up, then down), the parameter, the start, the step.
    """
    core = _model(model)
    vary = _vary(model, vary)
    several = not isinstance(plot, str)
    plots = _plots(model, plot)
    if carry not in (None, "up", "both"):
        raise ValueError("carry must be None, 'up' or 'both'")
    box = None
    if start_box is not None:
        if not isinstance(start_box, (tuple, list)) or len(start_box) != 2:
            raise TypeError("start_box must be a pair (low, high)")
        box = (_real(start_box[0], "start_box's low"), _real(start_box[1], "start_box's high"))
        if not box[0] < box[1]:
            raise ValueError("start_box: low must be below high")
    count = 1 if starts is None else _whole_number(starts, "starts", 1, _core.MOST_STARTS)
    if cycles:
        # A rounding cycle is told of one run a value, of one variable.
        if several or starts is not None or start_box is not None or carry is not None:
            raise ValueError("cycles takes one plotted variable and neither starts, start_box "
                             "nor carry")
        (param, value), cycle_from, cycle_period = _core.orbit_cycles(
            core, vary, plots[0], _count(transient, "transient"),
            _whole_number(record, "record", 1, 2**31 - 1), _window(window, vary[3], "window"),
            _threads(threads))
        diagram = CycledOrbit((param, value))
        diagram.cycle_from = cycle_from
        diagram.cycle_period = cycle_period
        return diagram
    param, values, start, down = _core.orbit(
        core, vary, plots, _count(transient, "transient"),
        _whole_number(record, "record", 1, 2**31 - 1), count, box, carry or "none",
        _window(window, vary[3], "window"), _threads(threads))
    if not several:
        values = values[:, 0]
    if starts is None and start_box is None and carry is None:
        return param, values
    return OrbitDiagram(param, values, start, down)


class Attractor(NamedTuple):
    """An attractor of a basins grid: its label (1..), its period (0: none up to max_period,
    "chaotic"), a point of it (float32 [variables], float64 for a double-precision model), the
    starts labelled with it and their share."""

    label: int
    period: int
    point: np.ndarray
    starts: int
    share: float


class Basins(NamedTuple):
    """The basins of a grid of starts: labels int32 [COUNT2, COUNT1] ([COUNT1] for one varied
    value): 1.. the attractors, 0 escape (a variable became undefined), -1 undefined (no cycle
    and no recurrence within the steps); the attractors in the order of their points; the
    shares of escape and undefined."""

    labels: np.ndarray
    attractors: List[Attractor]
    escape: float
    undefined: float


def _basins_result(found: tuple) -> Basins:
    labels, attractors, escaped, unsettled = found
    total = max(labels.size, 1)
    return Basins(labels,
                  [Attractor(k + 1, period, point, starts, starts / total)
                   for k, (period, point, starts) in enumerate(attractors)],
                  escaped / total, unsettled / total)


def _basins_vary(model: Model, vary: object) -> List[Vary]:
    if isinstance(vary, (tuple, list)) and len(vary) == 4 and isinstance(vary[0], str):
        vary = (vary,)
    if not isinstance(vary, (tuple, list)) or not 1 <= len(vary) <= 2:
        raise TypeError("vary must be (name, from, to, count) or two of them")
    ranges = [_vary(model, v) for v in vary]
    for name, *_ in ranges:
        if name not in model.variables:
            raise ValueError(f"basins vary start values: {name} is no variable")
    if len(ranges) == 2 and ranges[0][0] == ranges[1][0]:
        raise ValueError(f"vary: {ranges[0][0]} is varied twice")
    return ranges


def _basins_settings(transient: int, steps: int, max_period: int, tolerance: float,
                     cells: int) -> dict:
    tolerance = _real(tolerance, "tolerance")
    if tolerance < 0:
        raise ValueError("tolerance must be at least 0")
    return dict(transient=_count(transient, "transient"), steps=_count(steps, "steps", 1),
                max_period=_whole_number(max_period, "max_period", 1, 100000),
                tolerance=tolerance, cells=_whole_number(cells, "cells", 1, 2**30))


def basins(model: Model, vary, transient: int = _BASINS["transient"],
           steps: int = _BASINS["steps"], max_period: int = _BASINS["max_period"],
           tolerance: float = _BASINS["tolerance"], cells: int = _BASINS["cells"], *,
           threads: Optional[int] = None) -> Basins:
    """Basins of attraction, as zorv-explore basins: every start of the grid of one or two
    varied start values is iterated transient + steps times and labelled with the attractor it
    settles on (a cycle up to max_period within the relative tolerance that attracts, or a
    recurrent orbit: most of its late states fall in cells of a grid of state space, cells
    across each varied range, that it visited before; recurrent orbits sharing a cell are one
    attractor), escape or undefined. Gives a Basins (labels, attractors, escape, undefined).
    """
    core = _model(model)
    ranges = _basins_vary(model, vary)
    settings = _basins_settings(transient, steps, max_period, tolerance, cells)
    return _basins_result(_core.basins(core, ranges, threads=_threads(threads), **settings))


class Exponents(np.ndarray):
    """The exponents of one trajectory (a float64 array) with its rounding cycle: the
    trajectory repeats itself exactly from step cycle_from with period cycle_period (both None
    when it did not within the run); the exponents then describe that cycle."""

    cycle_from: Optional[int]
    cycle_period: Optional[int]

    def __array_finalize__(self, obj: object) -> None:
        self.cycle_from = getattr(obj, "cycle_from", None)
        self.cycle_period = getattr(obj, "cycle_period", None)


class EnsembleExponents(NamedTuple):
    """The exponents over an ensemble of starts: per exponent the mean and its standard error
    (NaN below two starts), the Kaplan-Yorke dimension of the means (with spectrum, else
    None), the starts whose estimate has values, and those whose orbit ended on a rounding
    cycle."""
    means: np.ndarray
    standard_errors: np.ndarray
    kaplan_yorke: Optional[float]
    starts: int
    cycles: int


_ENSEMBLE = _core.ENSEMBLE_DEFAULTS


def lyapunov(model: Model, steps: int = _LYAPUNOV["steps"],
             transient: int = _LYAPUNOV["transient"], spectrum: bool = False,
             vary: Optional[Vary] = None, *, window: Optional[Window] = None,
             threads: Optional[int] = None, exponents: Optional[int] = None,
             ensemble: Optional[int] = None, spread: Optional[float] = None,
             cycles: bool = False):
    """Lyapunov exponents along the model's own trajectory (single precision, exactly as a
    run makes it), with the Jacobian in double by forward-mode differentiation; the means of
    the logarithms of R's diagonal over steps iterations after transient ones.

    spectrum: every exponent (largest first); otherwise only the largest.
    exponents: the K largest, by K tangent vectors (1 to the number of variables; not with
        spectrum).
    vary: (name, FROM, TO, COUNT), the exponents for every value: an array [COUNT, exponents],
        NaN where no iteration was averaged.
    cycles: with vary, watch every point's trajectory for a rounding cycle: SweepValues.
    ensemble: K starts spread by a Halton sequence over a box of half-width spread (default
        0.01) about the initial state, on every core: an EnsembleExponents.

    Without vary gives the exponents as Exponents (a float64 array whose cycle_from and
    cycle_period tell where the trajectory became a rounding cycle); a trajectory that becomes
    undefined ends the estimate (the exponents over the iterations made, with a RuntimeWarning
    naming the step).
    """
    core = _model(model)
    steps = _count(steps, "steps", 1)
    transient = _count(transient, "transient")
    directions = len(model.variables) if spectrum else 1
    if exponents is not None:
        if spectrum:
            raise ValueError("exponents and spectrum exclude each other")
        directions = _whole_number(exponents, "exponents", 1, len(model.variables))
    if spread is not None and ensemble is None:
        raise ValueError("spread needs ensemble")
    if cycles and vary is None:
        raise ValueError("cycles needs vary (one trajectory always carries its cycle)")
    if ensemble is not None:
        if vary is not None:
            raise ValueError("ensemble and vary do not go together")
        starts = _whole_number(ensemble, "ensemble", 1, _core.MOST_STARTS)
        eps = _ENSEMBLE["spread"] if spread is None else float(spread)
        if not (eps >= 0.0 and math.isfinite(eps)):
            raise ValueError(f"spread must be a real of at least 0, not {spread}")
        means, errors, counted, ended = _core.lyapunov_ensemble(
            core, transient, steps, directions, starts, eps, _threads(threads))
        dimension = _core.kaplan_yorke(list(means)) if spectrum else None
        return EnsembleExponents(means, errors, dimension, counted, ended)
    if vary is None:
        if window is not None:
            raise ValueError("window needs vary")
        values, undefined_at, cycle_from, cycle_period = _core.lyapunov_run(
            core, transient, steps, directions)
        if undefined_at is not None:
            warnings.warn(f"undefined at step {undefined_at}", RuntimeWarning, stacklevel=2)
        found = values.view(Exponents)
        found.cycle_from = cycle_from
        found.cycle_period = cycle_period
        return found
    vary = _vary(model, vary)
    result = _core.lyapunov_sweep(core, vary, transient, steps, directions,
                                  _window(window, vary[3], "window"), _threads(threads),
                                  bool(cycles))
    return _with_cycles(*result) if cycles else result


_MEASURES = ("lyapunov", "period", "escape")


def plane(model: Model, vary: Tuple[Vary, Vary], measure: str = "lyapunov",
          transient: int = _PLANE["transient"], steps: int = _PLANE["steps"],
          max_period: int = _PLANE["max_period"], tolerance: float = _PLANE["tolerance"], *,
          window: Optional[Tuple[Window, Window]] = None,
          threads: Optional[int] = None, cycles: bool = False) -> np.ndarray:
    """A parameter plane: every point of the grid vary = ((name1, ...), (name2, ...)) is a run
    from the initial state, measured after transient + steps iterations:

    - "lyapunov": the largest exponent (NaN where no iteration was averaged);
    - "period": the least p <= max_period such that every variable after the last iteration
      lies within tolerance (relative) of its value p iterations earlier; 0 when none;
    - "escape": the first iteration after which a variable is undefined; 0 when none.

    window: ((x_first, x_end), (y_first, y_end)), only that tile of the grid, each point
        computed as in the whole grid.

    cycles: watch every point's run (lyapunov, period) for a rounding cycle: SweepValues.

    Gives a float64 array [COUNT2, COUNT1]: row j is value j of name2 (the CSV's order).
    """
    core = _model(model)
    if not isinstance(vary, (tuple, list)) or len(vary) != 2:
        raise TypeError("vary must be a pair of (name, from, to, count)")
    x, y = _vary(model, vary[0]), _vary(model, vary[1])
    if x[0] == y[0]:
        raise ValueError(f"both axes vary {x[0]}")
    if measure not in _MEASURES:
        if not isinstance(measure, str):
            raise TypeError(f"measure must be str, not {type(measure).__name__}")
        raise ValueError(f"measure must be one of {', '.join(_MEASURES)}, not {measure!r}")
    tolerance = _real(tolerance, "tolerance")
    if tolerance < 0:
        raise ValueError("tolerance must not be negative")
    windows = (None, None)
    if window is not None:
        if not isinstance(window, (tuple, list)) or len(window) != 2:
            raise TypeError("window must be ((x_first, x_end), (y_first, y_end))")
        windows = (_window(window[0], x[3], "x window"), _window(window[1], y[3], "y window"))
    if cycles and measure == "escape":
        raise ValueError("cycles needs measure lyapunov or period")
    result = _core.plane(core, x, y, measure, _count(transient, "transient"),
                         _count(steps, "steps", 1),
                         _whole_number(max_period, "max_period", 1, 4096), tolerance,
                         windows[0], windows[1], _threads(threads), bool(cycles))
    return _with_cycles(*result) if cycles else result


def fixed(model: Model, max_period: int = _FIXED["max_period"],
          box: Optional[Tuple[float, float]] = None, starts: Optional[int] = None, *,
          threads: Optional[int] = None, orbits: bool = False,
          attractor: bool = False) -> List[PeriodicPoint]:
    """Fixed points of the p-th iterate for p = 1..max_period, by Newton's method in double
    from starts points spread over the box (low, high) for every variable (default: each
    variable's bounds where it has both, else -10 to 10), merged when equal to 1e-9 relative,
    each reported once with its least period. Sorted by period, then by the coordinates.

    starts: at most zorv-explore's limit of --starts (_core.MOST_STARTS, 10**8); default
        zorv-explore's (_core.FIXED_DEFAULTS["starts"], 1000).
    orbits: as zorv-explore fixed --orbits: orbit by orbit, each cycle in the order the map
        visits it from its least point, and without starts, rounds of starts until two find
        no new point.
    attractor: as zorv-explore fixed --attractor: each point's on_attractor, whether it lies on
        the attractor of the start's orbit (found as zorv.basins finds one start's, with
        _core.ATTRACTOR_DEFAULTS, its grid of cells over the box)."""
    core = _model(model)
    if box is not None:
        if not isinstance(box, (tuple, list)) or len(box) != 2:
            raise TypeError("box must be a pair (low, high)")
        box = (_real(box[0], "the box's low"), _real(box[1], "the box's high"))
        if not box[0] < box[1]:
            raise ValueError("the box's low must be below its high")
    raise_starts = bool(orbits) and starts is None
    starts = (_FIXED["starts"] if starts is None
              else _whole_number(starts, "starts", 1, _core.MOST_STARTS))
    found = _core.fixed(core, _whole_number(max_period, "max_period", 1, 64), box, starts,
                        _threads(threads), bool(orbits), raise_starts, bool(attractor))
    if attractor:
        return [_PointOnAttractor(*point) for point in found]
    return [PeriodicPoint(*point[:5]) for point in found]


def kaplan_yorke(exponents: Sequence[float]) -> float:
    """The Kaplan-Yorke dimension of a spectrum of exponents."""
    return _core.kaplan_yorke([float(e) for e in exponents])


class Branch(NamedTuple):
    """A branch of fixed points of the iterate period: at each of its k points (in the order
    of the arclength) the parameter, the state [k, n], the multipliers [k, n] (by falling
    modulus), whether all lie inside the unit circle, and the point's kind ("" or "LP", "PD",
    "NS", "BP"); why it ends ("edge", "box", "undefined", "no-convergence", "max-points"), and
    the index in Continuation.points of the flip it was started from (None for a start)."""

    period: int
    from_flip: Optional[int]
    parameter: np.ndarray
    state: np.ndarray
    multipliers: np.ndarray
    stable: np.ndarray
    point: List[str]
    end: str


class SpecialPoint(NamedTuple):
    """A fold ("LP"), flip ("PD"), Neimark-Sacker ("NS", with its angle) or branch point
    ("BP") on branch number branch (an index in Continuation.branches)."""

    kind: str
    branch: int
    period: int
    parameter: float
    state: np.ndarray
    multipliers: np.ndarray
    angle: Optional[float]


class Continuation(NamedTuple):
    """The branches, their special points, and for every period-doubling cascade followed
    (switch_at_pd) its flip parameters and their Feigenbaum ratios."""

    branches: List[Branch]
    points: List[SpecialPoint]
    cascades: List[np.ndarray]
    ratios: List[np.ndarray]


def continuation(model: Model, vary: Tuple[str, float, float], period: int = 1,
                 switch_at_pd: bool = False, start: Optional[object] = None,
                 step: Optional[float] = None, max_points: int = 1000,
                 box: Optional[Tuple[float, float]] = None, starts: int = 1000, *,
                 threads: Optional[int] = None) -> Continuation:
    """Pseudo-arclength continuation of the fixed points of the iterate period along the
    constant vary = (name, FROM, TO), in double precision whatever the model's precision, as
    zorv-explore continue: from every cycle of that least period that the fixed point search
    (box, starts) finds at FROM (or further in, where it finds none there), or from start (a
    dict of every variable's value, a fixed point at FROM), with its special points located
    to about 1e-12 relative. switch_at_pd follows the doubled cycle from every flip.

    step: the first step's length (default (TO - FROM) / 100); max_points: per branch."""
    core = _model(model)
    if not isinstance(vary, (tuple, list)) or len(vary) != 3:
        raise TypeError("vary must be a tuple (name, from, to)")
    name, low, high = vary
    if not isinstance(name, str):
        raise TypeError(f"the varied name must be str, not {type(name).__name__}")
    normal = _core.normalize(name)
    if normal is None or normal not in model.constants:
        raise KeyError(f"the model has no constant {name}")
    low = _real(low, "from")
    high = _real(high, "to")
    if not low < high:
        raise ValueError(f"vary {name}: from must be below to")
    state = None
    if start is not None and start != "auto":
        if not isinstance(start, dict):
            raise TypeError("start must be 'auto' or a dict of the variables' values")
        values = {}
        for key, value in start.items():
            variable = _core.normalize(key) if isinstance(key, str) else None
            if variable not in model.variables:
                raise KeyError(f"the model has no variable {key}")
            values[variable] = _real(value, f"start {key}")
        missing = [v for v in model.variables if v not in values]
        if missing:
            raise ValueError(f"start has no value for {missing[0]}")
        state = [values[v] for v in model.variables]
    first = 0.0
    if step is not None:
        first = _real(step, "step")
        if not first > 0:
            raise ValueError("step must be above 0")
    if box is not None:
        if not isinstance(box, (tuple, list)) or len(box) != 2:
            raise TypeError("box must be a pair (low, high)")
        box = (_real(box[0], "the box's low"), _real(box[1], "the box's high"))
        if not box[0] < box[1]:
            raise ValueError("the box's low must be below its high")
    branches, points, cascades, ratios = _core.continuation(
        core, normal, low, high, _whole_number(period, "period", 1, 64), state, first,
        _whole_number(max_points, "max_points", 2, 10_000_000), bool(switch_at_pd), box,
        _whole_number(starts, "starts", 1, _core.MOST_STARTS), _threads(threads))
    return Continuation([Branch(*b) for b in branches], [SpecialPoint(*p) for p in points],
                        list(cascades), list(ratios))


class Curve(NamedTuple):
    """A special point continued over two constants: at each of its k points the values a and
    b of the two, the state [k, n], the multipliers [k, n] and, for a Neimark-Sacker curve,
    the angle [k]; why it ends."""

    a: np.ndarray
    b: np.ndarray
    state: np.ndarray
    multipliers: np.ndarray
    angle: Optional[np.ndarray]
    end: str


def _range(model: Model, vary: object) -> Tuple[str, float, float]:
    if not isinstance(vary, (tuple, list)) or len(vary) != 3:
        raise TypeError("vary must be a tuple (name, from, to)")
    name, low, high = vary
    if not isinstance(name, str):
        raise TypeError(f"the varied name must be str, not {type(name).__name__}")
    normal = _core.normalize(name)
    if normal is None or normal not in model.constants:
        raise KeyError(f"the model has no constant {name}")
    low = _real(low, "from")
    high = _real(high, "to")
    if not low < high:
        raise ValueError(f"vary {name}: from must be below to")
    return (normal, low, high)


def continuation2(model: Model, vary: Tuple[Tuple[str, float, float], Tuple[str, float, float]],
                  point: str = "PD", period: int = 1, step: Optional[float] = None,
                  max_points: int = 1000, box: Optional[Tuple[float, float]] = None,
                  starts: int = 1000, *, threads: Optional[int] = None) -> Curve:
    """The first point of kind point ("LP", "PD" or "NS") that continuation finds along the
    first constant of vary = ((a, FROM, TO), (b, FROM, TO)), at b's value in the model,
    continued as a curve over both, in double, as zorv-explore continue2."""
    core = _model(model)
    if not isinstance(vary, (tuple, list)) or len(vary) != 2:
        raise TypeError("vary must be a pair of (name, from, to)")
    a, b = _range(model, vary[0]), _range(model, vary[1])
    if a[0] == b[0]:
        raise ValueError(f"both vary {a[0]}")
    if point not in ("LP", "PD", "NS"):
        raise ValueError(f"point must be LP, PD or NS, not {point!r}")
    first = 0.0
    if step is not None:
        first = _real(step, "step")
        if not first > 0:
            raise ValueError("step must be above 0")
    if box is not None:
        if not isinstance(box, (tuple, list)) or len(box) != 2:
            raise TypeError("box must be a pair (low, high)")
        box = (_real(box[0], "the box's low"), _real(box[1], "the box's high"))
        if not box[0] < box[1]:
            raise ValueError("the box's low must be below its high")
    return Curve(*_core.continuation2(
        core, *a, *b, point, _whole_number(period, "period", 1, 64), first,
        _whole_number(max_points, "max_points", 2, 10_000_000), box,
        _whole_number(starts, "starts", 1, _core.MOST_STARTS), _threads(threads)))
