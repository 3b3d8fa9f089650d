"""Rounding cycles of single-precision trajectories, and exponents over an ensemble of starts."""

import math
import os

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
