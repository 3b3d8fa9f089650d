"""Under a limit on the address space (ulimit -v), many threads give the result on the threads
the system allows, and memory that runs out raises a MemoryError that says for what: the
interpreter never aborts. Each call runs in an interpreter of its own under the limit."""

import hashlib
import pathlib
import pickle
import resource
import subprocess
import sys

import pytest

import zorv
from conftest import EXAMPLES

LIMIT = 2 * 10**9  # bytes of address space: 300 threads' stacks alone would take more
PYTHON = "/usr/bin/python3" if pathlib.Path("/usr/bin/python3").exists() else sys.executable

# (name, call, what a MemoryError of the call names)
CALLS = [
    ("orbit", "zorv.orbit(m, ('a', 1.0, 1.4, 2000), 'X', transient=100, record=20, "
              "threads=300)",
     "the orbit diagram (2000 points, 20 values each, threads=300)"),
    ("plane", "zorv.plane(m, (('a', 1.0, 1.4, 60), ('b', 0.0, 0.4, 50)), transient=100, "
              "steps=200, threads=300)",
     "the plane (60×50 points, threads=300)"),
    ("plane of periods", "zorv.plane(m, (('a', 1.0, 1.4, 40), ('b', 0.0, 0.4, 30)), "
                         "'period', transient=100, steps=100, threads=300)",
     "the plane (40×30 points, threads=300)"),
    ("lyapunov sweep", "zorv.lyapunov(m, steps=2000, transient=100, spectrum=True, "
                       "vary=('a', 1.0, 1.4, 300), threads=300)",
     "the sweep of exponents (300 points, 2 exponents each, threads=300)"),
    ("lyapunov", "zorv.lyapunov(m, steps=20000, spectrum=True)", "the estimate of exponents"),
    ("fixed", "zorv.fixed(m, max_period=4, starts=500, threads=300)",
     "the search of fixed points (500 starts, periods up to 4, threads=300)"),
    ("run", "m.run(steps=100_000).values", "the run's states"),
]

# The result goes back pickled, to be compared here with the call made without the limit.
SCRIPT = """
import pickle, sys
import zorv

m = zorv.Model.load(sys.argv[1], values=sys.argv[2])
try:
    print(pickle.dumps({call}).hex())
except MemoryError as error:
    print(f"MemoryError: {{error}}")
"""


def digest(result):
    """The bytes of every array in the result, in order, and its other fields."""
    if hasattr(result, "tobytes"):
        return hashlib.sha256(result.tobytes()).hexdigest()
    if isinstance(result, (tuple, list)):
        return "(" + ",".join(digest(part) for part in result) + ")"
    return repr(result)


def limited():
    resource.setrlimit(resource.RLIMIT_AS, (LIMIT, LIMIT))


def run_limited(call):
    return subprocess.run(
        [PYTHON, "-c", SCRIPT.format(call=call), EXAMPLES / "henon.frm", EXAMPLES / "henon.val"],
        capture_output=True, text=True, preexec_fn=limited, timeout=120,
        env={"PYTHONPATH": str(pathlib.Path(zorv.__file__).parents[1]),
             "PYTHONDONTWRITEBYTECODE": "1"})


def unlimited(call):
    """The call in this interpreter, on two threads."""
    m = zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")
    return digest(eval(call.replace("threads=300", "threads=2"), {"zorv": zorv, "m": m}))


@pytest.mark.parametrize("name, call, what", CALLS, ids=[name for name, _, _ in CALLS])
def test_many_threads_under_a_memory_limit_give_the_result(name, call, what):
    done = run_limited(call)
    assert (done.returncode, done.stderr) == (0, "")
    # The threads the limit allows leave room for the work here; a system that leaves less
    # may end in the MemoryError, never in an abort.
    if done.stdout.startswith("MemoryError"):
        assert done.stdout == f"MemoryError: not enough memory for {what}\n"
    else:
        assert digest(pickle.loads(bytes.fromhex(done.stdout))) == unlimited(call)


@pytest.mark.parametrize("call, message", [
    ("zorv.plane(m, (('a', 1.0, 1.4, 20000), ('b', 0.0, 0.4, 20000)), threads=300)",
     "the plane (20000×20000 points, threads=300)"),
    ("zorv.orbit(m, ('a', 1.0, 1.4, 20000), 'X', record=20000, threads=300)",
     "the orbit diagram (20000 points, 20000 values each, threads=300)"),
    ("zorv.lyapunov(m, vary=('a', 1.0, 1.4, 400_000_000), threads=300)",
     "the sweep of exponents (400000000 points, 1 exponent each, threads=300)"),
    ("m.run(steps=2 * 10**9, calls=2**31 - 1).values", "the run's states"),
], ids=["plane", "orbit", "lyapunov sweep", "run"])
def test_a_result_larger_than_the_limit_raises_a_memory_error(call, message):
    done = run_limited(call)
    assert (done.returncode, done.stderr) == (0, "")
    assert done.stdout == f"MemoryError: not enough memory for {message}\n"
