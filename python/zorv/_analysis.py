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

__all__ = ["EnsembleExponents", "Exponents", "OrbitDiagram", "PeriodicPoint", "SweepValues", "fixed", "kaplan_yorke", "lyapunov", "orbit", "plane"]

_UINT64_MAX = 2**64 - 1
Vary = Tuple[str, float, float, int]
Window = Tuple[int, int]

# The defaults of the analysis layer's sweeps, zorv-explore's too.
_ORBIT = _core.ORBIT_DEFAULTS
_LYAPUNOV = _core.LYAPUNOV_DEFAULTS
_PLANE = _core.PLANE_DEFAULTS
_FIXED = _core.FIXED_DEFAULTS


class PeriodicPoint(NamedTuple):
    """A fixed point of the map's iterate of the least period: its state, the multipliers
    (eigenvalues of that iterate's Jacobian, by falling modulus) and whether all lie inside the
    unit circle."""

    period: int
    point: np.ndarray
    multipliers: np.ndarray
    stable: bool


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


class SweepValues(np.ndarray):
    """A sweep's results (float64) with cycles=True: per point of the sweep, cycle_from, the
    step from which its orbit repeats itself exactly (-1 for none), and cycle_period (0 for
    none), int64 arrays of the points' shape."""

    cycle_from: np.ndarray
    cycle_period: np.ndarray

    def __array_finalize__(self, obj: object) -> None:
        self.cycle_from = getattr(obj, "cycle_from", None)
        self.cycle_period = getattr(obj, "cycle_period", None)


class OrbitDiagram(tuple):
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


def orbit(model: Model, vary: Vary, plot: str, transient: int = _ORBIT["transient"],
          record: int = _ORBIT["record"], *,
          window: Optional[Window] = None,
          threads: Optional[int] = None, cycles: bool = False) -> Tuple[np.ndarray, np.ndarray]:
    """The orbit (bifurcation) diagram: for each value of vary = (name, FROM, TO, COUNT), the
    model runs transient unrecorded iterations, then the value of the variable plot is kept
    after each of the next record ones. A run whose plot variable (or every variable) becomes
    undefined keeps only the values before.

    window: (first, end), only the points first..end-1 of the sweep (their values as in the
        whole sweep), for cutting a long sweep into pieces.

    cycles: watch every point's orbit for a rounding cycle: an OrbitDiagram.

    Gives (param float64 [k], value float32 [k]), in order of the parameter, then the step.
    """
    core = _model(model)
    vary = _vary(model, vary)
    if not isinstance(plot, str):
        raise TypeError(f"plot must be a variable's name, not {type(plot).__name__}")
    if _core.normalize(plot) not in model.variables:
        raise KeyError(f"the model has no variable {plot}")
    result = _core.orbit(core, vary, plot, _count(transient, "transient"),
                         _whole_number(record, "record", 1, 2**31 - 1),
                         _window(window, vary[3], "window"), _threads(threads), bool(cycles))
    if not cycles:
        return result
    (param, value), cycle_from, cycle_period = result
    diagram = OrbitDiagram((param, value))
    diagram.cycle_from = cycle_from
    diagram.cycle_period = cycle_period
    return diagram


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
             transient: int = _LYAPUNOV["transient"], spectrum: bool = False, vary: Optional[Vary] = None, *,
             window: Optional[Window] = None, threads: Optional[int] = None,
             ensemble: Optional[int] = None, spread: Optional[float] = None,
             cycles: bool = False):
    """Lyapunov exponents along the model's own trajectory (single precision, exactly as a
    run makes it), with the Jacobian in double by forward-mode differentiation; the means of
    the logarithms of R's diagonal over steps iterations after transient ones.

    spectrum: every exponent (largest first); otherwise only the largest.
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
        means, errors, counted, cycles = _core.lyapunov_ensemble(
            core, transient, steps, directions, starts, eps, _threads(threads))
        dimension = _core.kaplan_yorke(list(means)) if spectrum else None
        return EnsembleExponents(means, errors, dimension, counted, cycles)
    if vary is None:
        if window is not None:
            raise ValueError("window needs vary")
        values, undefined_at, cycle_from, cycle_period = _core.lyapunov_run(
            core, transient, steps, directions)
        if undefined_at is not None:
            warnings.warn(f"undefined at step {undefined_at}", RuntimeWarning, stacklevel=2)
        exponents = values.view(Exponents)
        exponents.cycle_from = cycle_from
        exponents.cycle_period = cycle_period
        return exponents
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
          box: Optional[Tuple[float, float]] = None, starts: int = _FIXED["starts"], *,
          threads: Optional[int] = None) -> List[PeriodicPoint]:
    """Fixed points of the p-th iterate for p = 1..max_period, by Newton's method in double
    from starts points spread over the box (low, high) for every variable (default: each
    variable's bounds where it has both, else -10 to 10), merged when equal to 1e-9 relative,
    each reported once with its least period. Sorted by period, then by the coordinates.

    starts: at most zorv-explore's limit of --starts (_core.MOST_STARTS, 10**8)."""
    core = _model(model)
    if box is not None:
        if not isinstance(box, (tuple, list)) or len(box) != 2:
            raise TypeError("box must be a pair (low, high)")
        box = (_real(box[0], "the box's low"), _real(box[1], "the box's high"))
        if not box[0] < box[1]:
            raise ValueError("the box's low must be below its high")
    found = _core.fixed(core, _whole_number(max_period, "max_period", 1, 64), box,
                        _whole_number(starts, "starts", 1, _core.MOST_STARTS), _threads(threads))
    return [PeriodicPoint(*point) for point in found]


def kaplan_yorke(exponents: Sequence[float]) -> float:
    """The Kaplan-Yorke dimension of a spectrum of exponents."""
    return _core.kaplan_yorke([float(e) for e in exponents])
