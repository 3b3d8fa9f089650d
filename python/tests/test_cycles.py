"""Rounding cycles of single-precision trajectories, and exponents over an ensemble of starts."""

import math
import os

import numpy as np
import pytest

import zorv

EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples")


def henon():
    return zorv.Model.load(os.path.join(EXAMPLES, "henon.frm"),
                           values=[os.path.join(EXAMPLES, "henon.val")])


@pytest.mark.parametrize("steps, cycle", [(100_000, (45453, 27059)), (40_000, (None, None))])
def test_exponents_carry_the_rounding_cycle(steps, cycle):
    exponents = zorv.lyapunov(henon(), steps=steps)
    assert (exponents.cycle_from, exponents.cycle_period) == cycle
    assert exponents.dtype.name == "float64" and exponents.shape == (1,)


def test_logistic_cycle():
    m = zorv.Model.load(os.path.join(EXAMPLES, "logistic.frm"),
                        values=[os.path.join(EXAMPLES, "logistic.val")])
    m["r"] = 4
    exponents = zorv.lyapunov(m)
    assert (exponents.cycle_from, exponents.cycle_period) == (1744, 4344)


def test_henon_ensemble():
    result = zorv.lyapunov(henon(), ensemble=400, spectrum=True)
    assert isinstance(result, zorv.EnsembleExponents)
    assert abs(result.means[0] - 0.41922) < 0.001
    assert 0 < result.standard_errors[0] < 0.001
    assert result.starts == 400
    assert result.kaplan_yorke == zorv.kaplan_yorke(list(result.means))
    assert math.isclose(result.means.sum(), math.log(0.3), abs_tol=1e-5)


@pytest.mark.parametrize("kwargs", [{"spread": 0.1}, {"ensemble": 0},
                                    {"ensemble": 5, "spread": -1.0},
                                    {"ensemble": 5, "vary": ("a", 1.0, 1.4, 3)}])
def test_ensemble_refusals(kwargs):
    with pytest.raises(ValueError):
        zorv.lyapunov(henon(), **kwargs)


def logistic():
    return zorv.Model.load(os.path.join(EXAMPLES, "logistic.frm"),
                           values=[os.path.join(EXAMPLES, "logistic.val")])


def test_sweeps_carry_each_points_cycle():
    # The same points as zorv-explore's --cycles CSVs.
    diagram = zorv.orbit(logistic(), vary=("r", 2.8, 4.0, 4), plot="X", record=2, cycles=True)
    assert isinstance(diagram, zorv.CycledOrbit)
    param, value = diagram
    assert list(value[:2]) == [np.float32(0.6428571), np.float32(0.6428572)]
    assert list(diagram.cycle_from) == [61, 12, -1, -1]
    assert list(diagram.cycle_period) == [2, 2, 0, 0]
    exponents = zorv.lyapunov(henon(), vary=("a", 1.3, 1.4, 3), cycles=True)
    assert list(exponents.cycle_from) == [128, 5118, 45453]
    assert list(exponents.cycle_period) == [7, 5789, 27059]
    assert exponents[2, 0] == zorv.lyapunov(henon())[0]
    grid = zorv.plane(logistic(), vary=(("r", 3.0, 4.0, 3), ("X", 0.2, 0.2, 1)), measure="period",
                      cycles=True)
    assert grid.tolist() == [[2.0, 4.0, 0.0]]
    assert grid.cycle_from.tolist() == [[-1, 32, -1]]
    assert grid.cycle_period.tolist() == [[0, 4, 0]]
    # Without cycles the results are as they were.
    plain = zorv.plane(logistic(), vary=(("r", 3.0, 4.0, 3), ("X", 0.2, 0.2, 1)), measure="period")
    assert type(plain) is np.ndarray
    assert type(zorv.orbit(logistic(), vary=("r", 2.8, 4.0, 4), plot="X", record=2)) is tuple
    with pytest.raises(ValueError):
        zorv.plane(logistic(), vary=(("r", 3.0, 4.0, 3), ("X", 0.2, 0.2, 1)), measure="escape",
                   cycles=True)
    with pytest.raises(ValueError):
        zorv.lyapunov(henon(), cycles=True)


def test_double_precision_cycles():
    # The doubles are watched: the chaotic orbits do not come back, the stable cycles do, at the
    # steps zorv-explore tells.
    wide = zorv.Model.load(os.path.join(EXAMPLES, "henon.frm"),
                           values=[os.path.join(EXAMPLES, "henon.val")], precision="double")
    exponents = zorv.lyapunov(wide, steps=1_000_000)
    assert (exponents.cycle_from, exponents.cycle_period) == (None, None)
    m = zorv.Model.load(os.path.join(EXAMPLES, "logistic.frm"),
                        values=[os.path.join(EXAMPLES, "logistic.val")], precision="double")
    m["r"] = 3.5
    exponents = zorv.lyapunov(m, steps=1000)
    assert (exponents.cycle_from, exponents.cycle_period) == (54, 4)
    diagram = zorv.orbit(m, vary=("r", 2.8, 4.0, 4), plot="X", record=2, cycles=True)
    assert list(diagram.cycle_from) == [155, 36, -1, -1]
    assert list(diagram.cycle_period) == [1, 2, 0, 0]
