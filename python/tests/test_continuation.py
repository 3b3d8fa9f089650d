"""zorv.continuation: the branches and special points of zorv-explore continue, the same
values, with the logistic cascade, the Henon fold and flip and the refusals."""

import math

import numpy as np
import pytest

import zorv
from conftest import EXAMPLES, run_explore


def logistic():
    return zorv.Model.load(EXAMPLES / "logistic.frm", values=EXAMPLES / "logistic.val")


def henon():
    return zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")


def test_the_logistic_cascade_gives_the_flips_and_feigenbaum_ratios():
    found = zorv.continuation(logistic(), vary=("r", 0.5, 3.57), switch_at_pd=True)
    flips = [p for p in found.points if p.kind == "PD"]
    expected = [3.0, 1 + math.sqrt(6), 3.544090359551922, 3.564407266095432, 3.568759419544,
                3.569691609801]
    for k, value in enumerate(expected):
        assert flips[k].parameter == pytest.approx(value, abs=1e-9 if k < 4 else 1e-8)
        assert flips[k].period == 2**k
        assert found.branches[flips[k].branch].period == 2**k
    assert len(found.cascades) == 1 and len(found.ratios) == 1
    assert found.cascades[0][:6] == pytest.approx(expected, abs=1e-8)
    assert found.ratios[0][4] == pytest.approx(4.669, abs=0.01)
    crossings = [p for p in found.points if p.kind == "BP"]
    assert len(crossings) == 2
    assert all(abs(p.parameter - 1) < 1e-9 and p.angle is None for p in crossings)
    first = found.branches[0]
    assert first.period == 1 and first.from_flip is None and first.end == "edge"
    assert first.parameter.dtype == np.float64 and first.state.shape == (len(first.point), 1)
    assert first.multipliers.dtype == np.complex128 and first.stable.dtype == np.bool_
    assert first.point.count("PD") == 1 and first.point.count("BP") == 1
    assert found.branches[1].from_flip == found.points.index(flips[0])
    # Stable between the branch point and the flip, unstable outside.
    inside = (first.parameter > 1.001) & (first.parameter < 2.999)
    assert first.stable[inside].all() and not first.stable[first.parameter < 0.999].any()


def test_the_henon_fold_and_flip_and_the_same_points_as_the_tool(tmp_path):
    found = zorv.continuation(henon(), vary=("a", -0.5, 1.4))
    kinds = [p.kind for p in found.points]
    assert kinds == ["LP", "PD"]
    fold, flip = found.points
    assert fold.parameter == pytest.approx(-0.1225, abs=1e-9)
    assert flip.parameter == pytest.approx(0.3675, abs=1e-9)
    assert flip.state == pytest.approx([20 / 21, 6 / 21], abs=1e-9)
    assert flip.multipliers[0].real == pytest.approx(-1, abs=1e-9)
    out = run_explore(["continue", "--vary", "a=-0.5:1.4", "--csv", "-", "--values",
                       EXAMPLES / "henon.val", EXAMPLES / "henon.frm"], tmp_path)
    rows = [line.split(",") for line in out.splitlines()[1:]]
    branch = found.branches[0]
    assert len(rows) == len(branch.point)
    assert [float(r[2]) for r in rows] == list(branch.parameter)
    assert [r[10] for r in rows] == branch.point


def test_a_neimark_sacker_point_has_its_angle():
    model = zorv.Model.from_text("dX/dt= A*X*(1 - Y);\ndY/dt= X;\n",
                                 values={"X": 0.1, "Y": 0.1, "A": 1.5})
    found = zorv.continuation(model, vary=("A", 1.5, 2.5), start={"X": 1 / 3, "y": 1 / 3})
    assert [p.kind for p in found.points] == ["NS"]
    assert found.points[0].parameter == pytest.approx(2, abs=1e-9)
    assert found.points[0].angle == pytest.approx(math.pi / 3, abs=1e-9)


@pytest.mark.parametrize("arguments, error, message", [
    ({"vary": ("Q", 0, 1)}, KeyError, "no constant Q"),
    ({"vary": ("X", 0, 1)}, KeyError, "no constant X"),
    ({"vary": ("r", 3, 3)}, ValueError, "from must be below to"),
    ({"vary": ("r", 2, 3), "start": {"X": 0.4}}, ValueError, "not a fixed point"),
    ({"vary": ("r", 2, 3), "start": {"Z": 0.4}}, KeyError, "no variable Z"),
    ({"vary": ("r", 2, 3), "period": 65}, ValueError, "period"),
    ({"vary": ("r", 2, 3), "step": 0}, ValueError, "step must be above 0"),
    ({"vary": ("r", 2)}, TypeError, "vary must be a tuple"),
])
def test_bad_input_is_refused(arguments, error, message):
    with pytest.raises(error, match=message):
        zorv.continuation(logistic(), **arguments)


@pytest.mark.parametrize("point, factor", [("PD", 0.75), ("LP", -0.25)])
def test_the_henon_curves_over_a_and_b_lie_on_their_formulas(point, factor):
    curve = zorv.continuation2(henon(), vary=(("a", -0.5, 1.4), ("b", 0.0, 0.5)), point=point)
    assert len(curve.a) >= 10 and curve.state.shape == (len(curve.a), 2)
    assert np.abs(curve.a - factor * (1 - curve.b) ** 2).max() < 1e-8
    assert curve.b.min() == 0 and curve.b.max() == 0.5 and curve.end == "edge"
    assert curve.angle is None


def test_a_curve_of_a_point_the_branch_lacks_is_refused():
    with pytest.raises(ValueError, match="finds no NS"):
        zorv.continuation2(henon(), vary=(("a", -0.5, 1.4), ("b", 0.0, 0.5)), point="NS")
    with pytest.raises(KeyError, match="no constant X"):
        zorv.continuation2(henon(), vary=(("a", -0.5, 1.4), ("X", 0.0, 0.5)))
