"""Double precision: the setting travels with copies and pickles, runs give float64 arrays with
the bits of zorv-batch --precision double, and single precision stays the default."""

import csv
import io
import pickle
import shutil

import numpy as np
import pytest

import zorv
from conftest import EXAMPLES

HENON = (EXAMPLES / "henon.frm", EXAMPLES / "henon.val")


def henon_by_hand(states):
    x, y = 0.0, 0.0
    rows = [(x, y)]
    for _ in range(states - 1):
        x, y = 1.0 - 1.4 * x * x + y, 0.3 * x
        rows.append((x, y))
    return np.array(rows, dtype=np.float64)


def test_single_is_the_default_and_double_is_kept_by_copies_and_pickles():
    single = zorv.Model.load(*HENON)
    assert single.precision == "single"
    assert single["a"] == np.float32(1.4)
    wide = zorv.Model.load(*HENON, precision="double")
    assert wide.precision == "double"
    assert wide["a"] == 1.4
    for other in (wide.copy(), pickle.loads(pickle.dumps(wide))):
        assert other.precision == "double"
        assert other["a"] == 1.4
        assert np.array_equal(other.run(calls=5).values, wide.run(calls=5).values)


def test_a_double_run_is_float64_with_the_bits_of_a_double_loop():
    wide = zorv.Model.load(*HENON, precision="double")
    values = wide.run(calls=100).values
    assert values.dtype == np.float64
    assert np.array_equal(values.view(np.uint64), henon_by_hand(1001).view(np.uint64))
    assert zorv.Model.load(*HENON).run(calls=1).values.dtype == np.float32


def test_a_value_set_in_double_stays_a_double():
    wide = zorv.Model.from_text("dX/dt= X*c;\n", {"X": 0.1, "c": 1.0000000001},
                                precision="double")
    assert wide["c"] == 1.0000000001
    assert wide.run(calls=1).values[1, 0] == 0.1 * 1.0000000001
    single = zorv.Model.from_text("dX/dt= X*c;\n", {"X": 0.1, "c": 1.0000000001})
    assert single["c"] == np.float32(1.0000000001)


@pytest.mark.parametrize("precision", [None, 7, "triple"])
def test_a_wrong_precision_is_refused(precision):
    with pytest.raises((TypeError, ValueError)):
        zorv.Model.load(*HENON, precision=precision)


def test_the_csv_of_zorv_batch_in_double_reads_back_to_the_same_doubles(batch, tmp_path):
    for name in ("henon.frm", "henon.val"):
        shutil.copy(EXAMPLES / name, tmp_path / name)
    done = batch(["henon.frm", "--values", "henon.val", "--calls", "50", "--csv", "-",
                  "--precision", "double", "--quiet-diagnostics"], tmp_path)
    assert done.returncode == 0, done.stderr
    rows = list(csv.reader(io.StringIO(done.stdout.decode())))
    assert rows[0] == ["t", "X", "Y"]
    values = np.array([[float(field) for field in row[1:]] for row in rows[1:]])
    ours = zorv.Model.load(*HENON, precision="double").run(calls=50).values
    assert np.array_equal(values.view(np.uint64), ours.view(np.uint64))
    # Each field is the shortest text that reads back: one digit less would not.
    for row in rows[1:]:
        for field in row[1:]:
            digits = len(field.replace("-", "").replace(".", "").split("e")[0].lstrip("0"))
            if digits > 1:
                assert float(f"%.{digits - 1}g" % float(field)) != float(field)


def test_lyapunov_of_a_double_model_gives_the_published_exponent():
    wide = zorv.Model.load(*HENON, precision="double")
    exponents = zorv.lyapunov(wide, steps=1000000, transient=1000, spectrum=True)
    assert abs(exponents[0] - 0.41922) < 0.001
    single = zorv.lyapunov(zorv.Model.load(*HENON), steps=1000000, transient=1000)
    assert abs(single[0] - 0.41922) > 0.003  # the single orbit ends on a rounding cycle


LOGISTIC = (EXAMPLES / "logistic.frm", EXAMPLES / "logistic.val")
R_SWEEP = ("r", 3.1, 3.3, 11)


def swept_r(precision):
    """The sweep's r in the model's precision: 3.2199999999999998 in double, 3.22f in single."""
    r = np.array([3.1 + k * (3.3 - 3.1) / 10 for k in range(11)])
    return r if precision == "double" else r.astype(np.float32).astype(np.float64)


def logistic_orbit(r, transient, record, precision, x=0.2):
    real = np.float64 if precision == "double" else np.float32
    r, x = real(r), real(x)
    values = []
    for step in range(transient + record):
        x = r * x * (real(1) - x)
        if step >= transient:
            values.append(x)
    return values


def logistic_exponent(r, x, precision):
    """The mean of ln |r (1 - 2 X)| in double over 1000 steps after 100, along the orbit of the
    precision."""
    real = np.float64 if precision == "double" else np.float32
    rr, xx = real(r), real(x)
    for _ in range(100):
        xx = rr * xx * (real(1) - xx)
    total = 0.0
    for _ in range(1000):
        total += np.log(abs(float(r) * (1.0 - 2.0 * float(xx))))
        xx = rr * xx * (real(1) - xx)
    return total / 1000.0


@pytest.mark.parametrize("precision, dtype", [("double", np.float64), ("single", np.float32)])
@pytest.mark.parametrize("starts", [None, 1])
def test_orbit_params_and_values_are_those_of_the_precisions_loop(precision, dtype, starts):
    model = zorv.Model.load(*LOGISTIC, precision=precision)
    result = zorv.orbit(model, R_SWEEP, "X", 3, 2, starts=starts)
    param, value = result[0], result[1]
    assert param.dtype == np.float64 and value.dtype == dtype
    r = swept_r(precision)
    assert np.array_equal(param, np.repeat(r, 2))
    expected = [v for each in r for v in logistic_orbit(each, 3, 2, precision)]
    assert np.array_equal(value, np.array(expected, dtype=dtype))


@pytest.mark.parametrize("precision", ["double", "single"])
def test_the_second_start_is_set_in_the_models_precision(precision):
    """Start 1 lies a tenth of a unit below the start state: 0.2 - 0.1 in the precision."""
    model = zorv.Model.load(*LOGISTIC, precision=precision)
    diagram = zorv.orbit(model, R_SWEEP, "X", 3, 2, starts=2)
    r = swept_r(precision)
    start = 0.2 + 0.1 * 1.0 * (2.0 * 0.0 - 1.0)
    expected = [v for each in r for v in logistic_orbit(each, 3, 2, precision, start)]
    assert np.array_equal(diagram.value[diagram.start == 1], np.array(expected))


@pytest.mark.parametrize("precision", ["double", "single"])
def test_lyapunov_sweep_and_plane_run_at_the_precisions_values(precision):
    model = zorv.Model.load(*LOGISTIC, precision=precision)
    r = swept_r(precision)
    sweep = zorv.lyapunov(model, 1000, 100, vary=R_SWEEP)
    assert sweep.dtype == np.float64
    expected = [logistic_exponent(each, 0.2, precision) for each in r]
    assert np.allclose(sweep[:, 0], expected, rtol=0, atol=1e-12)
    grid = zorv.plane(model, (R_SWEEP, ("X", 0.2, 0.4, 3)), "lyapunov", 100, 1000)
    xs = np.array([0.2, 0.2 + (0.4 - 0.2) / 2, 0.4])
    if precision == "single":
        xs = xs.astype(np.float32).astype(np.float64)
    for row, x in enumerate(xs):
        expected = [logistic_exponent(each, x, precision) for each in r]
        assert np.allclose(grid[row], expected, rtol=0, atol=1e-12)
