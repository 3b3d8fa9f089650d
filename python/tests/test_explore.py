"""zorv.orbit, lyapunov, plane and fixed give what zorv-explore writes, value for value, on
any number of threads."""

import csv
import importlib
import inspect
import io
import pickle
import subprocess

import numpy as np
import pytest

import zorv
from conftest import EXAMPLES, EXPLORE

HENON = ["--values", EXAMPLES / "henon.val", EXAMPLES / "henon.frm"]
LOGISTIC = ["--values", EXAMPLES / "logistic.val", EXAMPLES / "logistic.frm"]


def table(text):
    rows = list(csv.reader(io.StringIO(text)))
    return rows[0], rows[1:]


def floats(rows, column, dtype=np.float64):
    return np.array([float(row[column]) if row[column] else np.nan for row in rows],
                    dtype=np.float64).astype(dtype)


def same_bits(a, b):
    a, b = np.asarray(a), np.asarray(b)
    return a.shape == b.shape and a.dtype == b.dtype and (
        a.tobytes() == b.tobytes() or
        (np.array_equal(np.isnan(a), np.isnan(b)) and np.array_equal(a[~np.isnan(a)],
                                                                      b[~np.isnan(b)])))


def henon():
    return zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")


def common(tmp_path, threads):
    return ["--quiet", "--threads", threads, "--log", tmp_path / "parse.log", "--csv", "-"]


@pytest.mark.parametrize("threads", [1, 3])
def test_orbit_is_the_orbit_command(threads, explore, tmp_path):
    text = explore(["orbit", "--vary", "a=1.0:1.4:60", "--plot", "X", "--transient", "300",
                    "--record", "40", *common(tmp_path, 2), *HENON], tmp_path)
    header, rows = table(text)
    assert header == ["a", "step", "X"]
    params, values = zorv.orbit(henon(), ("a", 1.0, 1.4, 60), "x", transient=300, record=40,
                                threads=threads)
    assert params.dtype == np.float64 and values.dtype == np.float32
    assert same_bits(params, floats(rows, 0, np.float32).astype(np.float64))
    assert same_bits(values, floats(rows, 2, np.float32))


def test_an_orbit_that_becomes_undefined_keeps_what_came_before(explore, tmp_path):
    # The logistic map leaves every bound for r > 4 and overflows to an undefined value.
    text = explore(["orbit", "--vary", "r=3.9:4.6:8", "--plot", "X", "--transient", "5",
                    "--record", "300", *common(tmp_path, 2), *LOGISTIC], tmp_path)
    _, rows = table(text)
    model = zorv.Model.load(EXAMPLES / "logistic.frm", values=EXAMPLES / "logistic.val")
    params, values = zorv.orbit(model, ("r", 3.9, 4.6, 8), "X", transient=5, record=300)
    assert len(values) == len(rows) < 8 * 300
    assert same_bits(values, floats(rows, 2, np.float32))


def test_the_exponents_are_the_lyapunov_command(explore, tmp_path):
    text = explore(["lyapunov", "--spectrum", "--steps", "20000", "--quiet", "--log",
                    tmp_path / "parse.log", *HENON], tmp_path)
    printed = dict(line.split() for line in text.splitlines())
    exponents = zorv.lyapunov(henon(), steps=20000, spectrum=True)
    assert same_bits(exponents, np.array([float(printed["lambda1"]), float(printed["lambda2"])]))
    assert zorv.kaplan_yorke(exponents) == float(printed["kaplan-yorke"])
    # Fewer exponents than variables go by tangent vectors through the formulas: the
    # command's figures bit for bit, the spectrum's but for rounding.
    text = explore(["lyapunov", "--steps", "20000", "--quiet", "--log", tmp_path / "parse.log",
                    *HENON], tmp_path)
    printed = dict(line.split() for line in text.splitlines())
    largest = zorv.lyapunov(henon(), steps=20000)
    assert largest.shape == (1,) and largest[0] == float(printed["lambda1"])
    assert abs(largest[0] - exponents[0]) < 1e-12
    assert same_bits(zorv.lyapunov(henon(), steps=20000, exponents=1), largest)
    assert same_bits(zorv.lyapunov(henon(), steps=20000, exponents=2), exponents)
    for wrong in (0, 3):
        with pytest.raises(ValueError):
            zorv.lyapunov(henon(), exponents=wrong)
    with pytest.raises(ValueError):
        zorv.lyapunov(henon(), spectrum=True, exponents=1)


@pytest.mark.parametrize("threads", [1, 4])
def test_a_sweep_of_exponents_is_the_lyapunov_command(threads, explore, tmp_path):
    text = explore(["lyapunov", "--spectrum", "--steps", "3000", "--vary", "a=0.2:1.5:40",
                    *common(tmp_path, 3), *HENON], tmp_path)
    header, rows = table(text)
    assert header == ["a", "lambda1", "lambda2"]
    exponents = zorv.lyapunov(henon(), steps=3000, spectrum=True, vary=("a", 0.2, 1.5, 40),
                              threads=threads)
    assert exponents.shape == (40, 2)
    assert same_bits(exponents[:, 0], floats(rows, 1))
    assert same_bits(exponents[:, 1], floats(rows, 2))


@pytest.mark.parametrize("measure, extra", [
    ("lyapunov", {}),
    ("period", {"max_period": 16, "tolerance": 1e-4}),
    ("escape", {}),
])
def test_a_plane_is_the_plane_command(measure, extra, explore, tmp_path):
    options = ["--max-period", "16", "--tolerance", "1e-4"] if extra else []
    text = explore(["plane", "--vary", "a=0.9:1.5:23", "--vary", "b=-0.3:0.4:17", "--measure",
                    measure, "--steps", "400", "--transient", "200", *options,
                    *common(tmp_path, 4), *HENON], tmp_path)
    header, rows = table(text)
    assert header == ["a", "b", measure]
    grid = zorv.plane(henon(), (("a", 0.9, 1.5, 23), ("b", -0.3, 0.4, 17)), measure,
                      steps=400, transient=200, threads=3, **extra)
    assert grid.shape == (17, 23) and grid.dtype == np.float64
    assert same_bits(grid.ravel(), floats(rows, 2))


def test_a_window_of_a_plane_is_that_part_of_the_whole_plane():
    vary = (("a", 0.9, 1.5, 23), ("b", -0.3, 0.4, 17))
    whole = zorv.plane(henon(), vary, steps=300, threads=2)
    tile = zorv.plane(henon(), vary, steps=300, window=((5, 12), (3, 17)), threads=1)
    assert same_bits(tile, whole[3:17, 5:12])


def test_fixed_points_are_the_fixed_command(explore, tmp_path):
    text = explore(["fixed", "--max-period", "3", "--starts", "300", "--quiet", "--log",
                    tmp_path / "parse.log", *HENON], tmp_path)
    header, rows = table(text)
    points = zorv.fixed(henon(), max_period=3, starts=300, threads=2)
    assert len(points) == len(rows)
    for point, row in zip(points, rows):
        assert point.period == int(row[0])
        assert same_bits(point.point, np.array([float(v) for v in row[1:3]]))
        multipliers = np.array([complex(float(row[3 + 2 * i]), float(row[4 + 2 * i]))
                                for i in range(2)])
        assert same_bits(point.multipliers, multipliers)
        assert point.stable == (row[-1] == "1")


def test_fixed_orbits_are_the_fixed_command(explore, tmp_path):
    text = explore(["fixed", "--orbits", "--max-period", "8", "--box", "-2:2", "--quiet",
                    "--log", tmp_path / "parse.log", *HENON], tmp_path)
    header, rows = table(text)
    assert header[:2] == ["period", "orbit"]
    points = zorv.fixed(henon(), max_period=8, box=(-2, 2), orbits=True, threads=3)
    assert len(points) == len(rows)
    for point, row in zip(points, rows):
        assert (point.period, point.orbit) == (int(row[0]), int(row[1]))
        assert same_bits(point.point, np.array([float(v) for v in row[2:4]]))
        assert point.stable == (row[-1] == "1")
    # The orbit is the last field: positional use of the others stays.
    period, _, _, stable, orbit = points[0]
    assert (period, orbit, stable) == (1, 1, False)
    plain = zorv.fixed(henon(), max_period=8, box=(-2, 2), starts=1000)
    assert sorted(p.orbit for p in plain) == sorted(p.orbit for p in points)


@pytest.mark.parametrize("starts", [10**8 + 1, 2 * 10**8])
def test_fixed_takes_no_more_starts_than_the_fixed_command(starts, tmp_path):
    """The limit is the command line's: refused at once, before any memory is taken."""
    assert zorv._core.MOST_STARTS == 10**8
    done = subprocess.run([str(EXPLORE), "fixed", "--starts", str(starts), "--log",
                           str(tmp_path / "parse.log"), *map(str, HENON)], cwd=tmp_path,
                          capture_output=True, check=False)
    assert done.returncode == 64
    assert done.stderr.decode().splitlines()[0] == (
        f"zorv-explore: option --starts needs a whole number from 1 to 100000000, not '{starts}'")
    with pytest.raises(ValueError) as caught:
        zorv.fixed(henon(), starts=starts)
    assert str(caught.value) == f"starts must be from 1 to 100000000, not {starts}"


def test_the_known_henon_fixed_points():
    a, b = 1.4, 0.3
    roots = sorted(((-(1 - b) + s * ((1 - b) ** 2 + 4 * a) ** 0.5) / (2 * a)) for s in (-1, 1))
    points = [p for p in zorv.fixed(henon(), max_period=1, box=(-2, 2)) if p.period == 1]
    assert [round(p.point[0], 5) for p in points] == [round(r, 5) for r in roots]


@pytest.mark.parametrize("call, error", [
    (lambda m: zorv.plane(m, (("a", 1, 2, 3),)), TypeError),
    (lambda m: zorv.plane(m, (("a", 1, 2, 3), ("a", 1, 2, 3))), ValueError),
    (lambda m: zorv.plane(m, (("a", 1, 2, 3), ("b", 1, 2, 3)), "colour"), ValueError),
    (lambda m: zorv.plane(m, (("a", 1, 2, 3), ("b", 1, 2, 3)), window=((0, 4), (0, 1))),
     ValueError),
    (lambda m: zorv.orbit(m, ("q", 1, 2, 3), "X"), KeyError),
    (lambda m: zorv.orbit(m, ("a", 1, 2, 3), "a"), KeyError),
    (lambda m: zorv.orbit(m, ("a", 2, 1, 3), "X"), ValueError),
    (lambda m: zorv.orbit(m, ("a", 1, 2, 0), "X"), ValueError),
    (lambda m: zorv.orbit(m, ("a", 1, float("nan"), 3), "X"), ValueError),
    (lambda m: zorv.lyapunov(m, steps=0), ValueError),
    (lambda m: zorv.lyapunov(m, threads=0, vary=("a", 1, 2, 3)), ValueError),
    (lambda m: zorv.fixed(m, box=(1, 1)), ValueError),
    (lambda m: zorv.fixed("model"), TypeError),
    (lambda m: zorv.plane(m, (("a", 1, 2, 2**40), ("b", 1, 2, 2**40))), ValueError),
    (lambda m: zorv.orbit(m, ("a", 1, 2, 2**40), "X", record=2**30), ValueError),
])
def test_bad_analysis_arguments_are_refused(call, error):
    with pytest.raises(error):
        call(henon())


def test_an_analysis_without_every_value_names_the_missing_ones():
    with pytest.raises(zorv.ValuesError) as caught:
        zorv.lyapunov(zorv.Model.load(EXAMPLES / "henon.frm"))
    assert caught.value.missing == ["X", "Y", "A", "B"]


def test_large_results_are_handed_to_numpy_without_a_copy():
    m = henon()
    run = m.run(steps=100)
    params, values = zorv.orbit(zorv.Model.load(EXAMPLES / "logistic.frm",
                                                values=EXAMPLES / "logistic.val"),
                                ("r", 3.0, 4.0, 3), plot="X", transient=10, record=5)
    grid = zorv.plane(m, (("a", 1.0, 1.4, 3), ("b", 0.0, 0.3, 2)), measure="escape", steps=10)
    # Each array keeps the buffer the core filled, owned by the array's base.
    for array in (run.t, run.values, run.undefined, params, values, grid):
        assert not array.flags.owndata
        assert array.base is not None


def test_no_averaged_iteration_gives_no_exponent():
    m = zorv.Model.from_text("dX/dt= 1/(1 - t);\n", values={"X": 1})
    with pytest.warns(RuntimeWarning, match="undefined at step 1"):
        exponents = zorv.lyapunov(m, transient=0, steps=100, spectrum=True)
    assert np.isnan(exponents).all()
    assert np.isnan(zorv.kaplan_yorke([0.5, float("nan"), -1.0, float("nan"), 2.0]))


def _defaults(function):
    return {name: parameter.default
            for name, parameter in inspect.signature(function).parameters.items()
            if parameter.default is not inspect.Parameter.empty}


def test_the_defaults_of_the_sweeps_are_the_cores():
    """The defaults stand once, in the analysis layer's settings (zorv-explore's too): the local
    calls and the cluster's take them from there."""
    assert zorv._core.ORBIT_DEFAULTS == {"transient": 1000, "record": 200}
    assert zorv._core.LYAPUNOV_DEFAULTS == {"transient": 1000, "steps": 100_000}
    assert zorv._core.PLANE_DEFAULTS == {"transient": 1000, "steps": 1000, "max_period": 64,
                                         "tolerance": 1e-5}
    assert zorv._core.FIXED_DEFAULTS == {"max_period": 4, "starts": 1000}
    assert zorv._core.BASINS_DEFAULTS == {"transient": 1000, "steps": 1000, "max_period": 64,
                                          "tolerance": 1e-5, "cells": 256}
    # fixed --attractor's run: the basins' but that every late state of 2**16 is looked at.
    assert zorv._core.ATTRACTOR_DEFAULTS == dict(zorv._core.BASINS_DEFAULTS, steps=65536)
    # fixed's starts default to None, which is the core's 1000 (and with orbits=True, rounds of
    # starts from there).
    fixed_defaults = dict(zorv._core.FIXED_DEFAULTS, starts=None)
    calls = [(zorv.fixed, fixed_defaults),
             (zorv.basins, zorv._core.BASINS_DEFAULTS),
             (zorv.orbit, zorv._core.ORBIT_DEFAULTS),
             (zorv.lyapunov, zorv._core.LYAPUNOV_DEFAULTS),
             (zorv.plane, zorv._core.PLANE_DEFAULTS)]
    try:
        cluster = importlib.import_module("zorv.dask")
    except ImportError:
        pass
    else:
        calls += [(cluster.orbit, zorv._core.ORBIT_DEFAULTS),
                  (cluster.basins, zorv._core.BASINS_DEFAULTS),
                  (cluster.lyapunov, zorv._core.LYAPUNOV_DEFAULTS),
                  (cluster.plane, zorv._core.PLANE_DEFAULTS)]
    for function, core in calls:
        defaults = _defaults(function)
        assert {name: defaults[name] for name in core} == core, function.__qualname__


@pytest.mark.parametrize("vary, error, message", [
    (("a", 1.2, 1.0, 5), ValueError,
     "vary a: from must be below to, unless they are equal with count 1"),
    (("a", 1.2, 1.2, 2), ValueError,
     "vary a: from must be below to, unless they are equal with count 1"),
    (("a", 1.0, 1.2, 0), ValueError, "count must be from 1 to 4611686018427387904, not 0"),
    (("a", 1.0, 1.2, 2**62 + 1), ValueError,
     "count must be from 1 to 4611686018427387904, not 4611686018427387905"),
])
def test_a_sweep_is_refused_by_the_rule_of_the_core(vary, error, message):
    """The rule of --vary, in the Python module's words and with its limit of a sweep."""
    assert zorv._core.MOST_SWEEP_VALUES == 2**62
    with pytest.raises(error) as raised:
        zorv.orbit(henon(), vary, "X", window=(0, 0))
    assert str(raised.value) == message
    assert zorv.orbit(henon(), ("a", 1.2, 1.2, 1), "X", transient=0, record=1)[0].tolist() == [
        np.float32(1.2)]


def test_a_plane_of_the_defaults_is_the_plane_command_of_its_defaults(explore, tmp_path):
    text = explore(["plane", "--vary", "a=0.9:1.5:6", "--vary", "b=-0.3:0.4:5", "--measure",
                    "period", *common(tmp_path, 2), *HENON], tmp_path)
    _, rows = table(text)
    grid = zorv.plane(henon(), (("a", 0.9, 1.5, 6), ("b", -0.3, 0.4, 5)), "period", threads=2)
    assert same_bits(grid.ravel(), floats(rows, 2))


def test_fixed_points_on_the_attractor_are_the_fixed_command(explore, tmp_path):
    text = explore(["fixed", "--attractor", "--max-period", "2", "--box", "-2:2", "--quiet",
                    "--log", tmp_path / "parse.log", *HENON], tmp_path)
    header, rows = table(text)
    assert header[-1] == "on_attractor"
    points = zorv.fixed(henon(), max_period=2, box=(-2, 2), attractor=True)
    assert [p.on_attractor for p in points] == [row[-1] == "1" for row in rows]
    assert [p.on_attractor for p in points] == [False, True, True, True]
    # The tuple keeps its five fields; without attractor there is no answer.
    period, _, _, stable, orbit = points[1]
    assert (period, stable) == (1, False)
    assert pickle.loads(pickle.dumps(points[1])).on_attractor is True
    assert zorv.fixed(henon(), max_period=1, box=(-2, 2))[0].on_attractor is None
