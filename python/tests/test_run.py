"""Runs: the trajectory zorv-batch writes as CSV, bit for bit, for the examples and for random
models; the run's end as the run dialog tells it."""

import os
import pickle
import random
import subprocess
import sys
import threading

import numpy as np
import pytest

import zorv
from conftest import EXAMPLES, assert_same_bits, read_csv

EXAMPLE_RUNS = [
    # model, bounds, run arguments, the same as zorv-batch options
    ("predprey", True, {}, []),
    ("predprey", True, {"calls": 7}, ["--calls", "7"]),
    ("logistic", False, {"steps": 1234}, ["--steps", "1234"]),
    ("henon", False, {"steps": 5000}, ["--steps", "5000"]),
    ("henon", False, {"calls": 3, "steps": 1000}, ["--calls", "3", "--steps", "1000"]),
    ("undefined", False, {}, []),
    ("undefined", False, {"on_undefined": "no"}, ["--on-undefined", "no"]),
    ("counter", True, {}, []),
]


def batch_trajectory(batch, tmp_path, formulas, options):
    done = batch([*options, "--log", tmp_path / "parse.log", "--csv", "-", formulas], tmp_path)
    assert done.returncode == 0, done.stderr
    return read_csv(done.stdout.decode()), done.stderr.decode().splitlines()


def assert_same_run(run, expected):
    names, t, values, undefined = expected
    assert run.variables == names
    assert run.t.dtype == np.int64 and run.values.dtype == np.float32
    assert run.undefined.dtype == np.bool_
    assert np.array_equal(run.t, t)
    assert np.array_equal(run.undefined, undefined)
    assert_same_bits(run.values, values, undefined)
    assert np.isnan(run.values[run.undefined]).all()


@pytest.mark.parametrize("name, with_bounds, arguments, options", EXAMPLE_RUNS)
def test_an_example_run_is_the_csv_of_zorv_batch(name, with_bounds, arguments, options, batch,
                                                  tmp_path):
    files = ["--values", EXAMPLES / f"{name}.val"]
    if with_bounds:
        files += ["--bounds", EXAMPLES / f"{name}.bou"]
    expected, messages = batch_trajectory(batch, tmp_path, EXAMPLES / f"{name}.frm",
                                          files + options)
    model = zorv.Model.load(EXAMPLES / f"{name}.frm", values=EXAMPLES / f"{name}.val",
                            bounds=EXAMPLES / f"{name}.bou" if with_bounds else None)
    run = model.run(**arguments)
    assert_same_run(run, expected)
    assert run.message == messages[-1]
    question = "One of the variables has become undefined. Continue the work?"
    assert run.questions == messages.count(question)


FUNCTIONS = ["Abs", "Sign", "Sin", "Cos", "Tan", "Arcsin", "Arccos", "Arctan", "Ln", "Exp",
             "Sqrt"]


def random_expression(rng, names, depth):
    if depth == 0 or rng.random() < 0.25:
        choice = rng.random()
        if choice < 0.5:
            return rng.choice(names)
        if choice < 0.6:
            return "t"
        return repr(round(rng.uniform(-3, 3), rng.randint(0, 4)))
    choice = rng.random()
    if choice < 0.2:
        return f"{rng.choice(FUNCTIONS)}({random_expression(rng, names, depth - 1)})"
    if choice < 0.3:
        return f"-({random_expression(rng, names, depth - 1)})"
    op = rng.choice("+-*/^" if rng.random() < 0.1 else "+-*/")
    right = str(rng.randint(0, 3)) if op == "^" else random_expression(rng, names, depth - 1)
    return f"({random_expression(rng, names, depth - 1)}){op}({right})"


def random_model(seed):
    rng = random.Random(seed)
    variables = [f"X{i}" for i in range(1, rng.randint(1, 5) + 1)]
    constants = [f"C{i}" for i in range(1, rng.randint(0, 4) + 1)]
    names = variables + constants
    formulas = "".join(f"d{v}/dt= {random_expression(rng, names, 4)};\n" for v in variables)
    # Only the names the formulas use are the model's.
    used = [name for name in names if name in formulas]
    values = "".join(f"{name} = {rng.uniform(-2, 2):.6g}\n" for name in used)
    values += f"t = {rng.randint(-50, 50)}\n"
    return formulas, values


@pytest.mark.parametrize("seed", range(40))
def test_a_random_model_runs_as_zorv_batch_runs_it(seed, batch, tmp_path):
    formulas, values = random_model(seed)
    (tmp_path / "model.frm").write_text(formulas)
    (tmp_path / "model.val").write_text(values)
    expected, _ = batch_trajectory(batch, tmp_path, tmp_path / "model.frm",
                                   ["--values", tmp_path / "model.val", "--calls", "30",
                                    "--engine", "reference"])
    model = zorv.Model.from_text(formulas, values=values)
    for engine in ("reference", "compiled", "jit"):
        model.engine = engine
        assert_same_run(model.run(calls=30), expected)


def test_the_engine_can_be_chosen_and_travels_with_the_model(batch, tmp_path):
    model = zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")
    # The module's default is zorv-batch's: native code wherever zorv-batch has it.
    usage = batch(["--help"], tmp_path).stdout.decode()
    assert f"Engine without --engine: {model.engine}\n" in usage
    model.engine = "reference"
    assert model.engine == "reference"
    assert pickle.loads(pickle.dumps(model)).engine == "reference"
    with pytest.raises(ValueError):
        model.engine = "fast"
    with pytest.raises(TypeError):
        model.engine = 1


def writable_code_mappings():
    with open("/proc/self/maps") as maps:
        return [line for line in maps if line.split()[1][1:3] == "wx"]


def test_native_code_is_never_writable_and_executable():
    model = zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")
    model.engine = "jit"
    run = model.run(steps=1000)
    assert len(run) > 1000
    assert writable_code_mappings() == []
    model.engine = "jit"
    assert writable_code_mappings() == []


THREADS_OF_A_LATTICE = """
import zorv
def threads():
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("Threads:"))
names = [f"X{i}" for i in range(1, 2001)]
formulas = "".join(f"d{x}/dt= 0.5*({x} + {names[i % 2000]});\\n" for i, x in enumerate(names))
before = threads()
model = zorv.Model.from_text(formulas)
model.engine = "jit"
print(model.engine, threads() - before)
"""


@pytest.mark.parametrize("threads, added", [(None, 0), ("3", 2)])
def test_the_environment_at_import_sets_the_threads_of_native_code(threads, added):
    environment = {k: v for k, v in os.environ.items() if not k.startswith("ZORV_JIT_")}
    if threads is not None:
        environment["ZORV_JIT_THREADS"] = threads
    done = subprocess.run([sys.executable, "-c", THREADS_OF_A_LATTICE], env=environment,
                          capture_output=True, text=True, check=True)
    engine, made = done.stdout.split()
    if engine != "jit":
        pytest.skip("no native code here")
    assert int(made) == added


@pytest.mark.parametrize("arguments, status, message", [
    ({"calls": 1}, "pause", "Pause in calculations"),
    ({"on_undefined": "no"}, "pause", "Pause in calculations"),
    ({}, "undefined", "All variables have become undefined"),
])
def test_the_run_tells_how_it_ended(arguments, status, message):
    model = zorv.Model.load(EXAMPLES / "undefined.frm", values=EXAMPLES / "undefined.val")
    run = model.run(**arguments)
    assert (run.status, run.message) == (status, message)


def test_an_exit_condition_ends_the_run_with_its_text():
    model = zorv.Model.load(EXAMPLES / "counter.frm", values=EXAMPLES / "counter.val",
                            bounds=EXAMPLES / "counter.bou")
    run = model.run()
    assert run.status == "exit condition"
    assert run.message == "One of the exit conditions is reached: t<=25 no more keeps"
    assert run.t[-1] == 30


def test_steps_alone_allow_as_many_calls_as_the_steps_need():
    model = zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")
    run = model.run(steps=100_001)
    assert len(run) == 100_011 and run.t[-1] == 100_010


def test_a_run_leaves_the_model_as_it_was_and_columns_go_by_name():
    model = zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")
    first = model.run(calls=5)
    second = model.run(calls=5)
    assert np.array_equal(first.values, second.values)
    assert np.array_equal(first["y"], first.values[:, 1])
    assert repr(first) == ("<zorv.Run 51 states of X, Y, last step 50: pause, "
                           "'Pause in calculations'>")


def test_other_threads_go_on_while_a_run_works():
    model = zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")
    done = threading.Event()
    runs = []

    def work():
        runs.append(model.run(steps=3_000_000))
        done.set()

    worker = threading.Thread(target=work)
    worker.start()
    turns = 0
    # The interpreter lock is free while the core works, so this loop keeps turning.
    while not done.is_set():
        turns += 1
        done.wait(0.001)
    worker.join()
    assert turns > 3
    assert len(runs[0]) == 3_000_001


def test_changing_a_model_while_threads_work_on_it_is_safe(tmp_path):
    (tmp_path / "wide.bou").write_text("X <= 100\nY >= -100\n")
    model = zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")
    vary = (("a", 1.0, 1.4, 40), ("b", 0.0, 0.4, 40))
    expected = zorv.plane(model, vary, steps=2000)
    results = []
    workers = [threading.Thread(target=lambda: results.append(zorv.plane(model, vary,
                                                                         steps=2000)))
               for _ in range(3)]
    for worker in workers:
        worker.start()
    other = model.copy()
    for k in range(200):
        model["x"] = k / 1000
        model.load_bounds(tmp_path / "wide.bou")
        other.load_values({"a": 1.2})
    model["x"] = 0
    for worker in workers:
        worker.join()
    # Every plane saw some start value of X; none crashed, and with X back at 0 the plane is
    # the one before.
    assert len(results) == 3
    assert zorv.plane(model, vary, steps=2000).tobytes() == expected.tobytes()
