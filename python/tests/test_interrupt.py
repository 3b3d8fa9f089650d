"""A Ctrl-C stops long work of the module: the interpreter is asked for signals while the
core works without its lock, and the work stops within a fraction of a second."""

import os
import signal
import subprocess
import sys
import threading
import time

import pytest

import zorv
from conftest import EXAMPLES


def henon():
    return zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")


@pytest.mark.parametrize("work", [
    lambda m: zorv.plane(m, (("a", 1.0, 1.4, 300), ("b", 0.0, 0.4, 300)), steps=100_000,
                         threads=2),
    lambda m: zorv.lyapunov(m, steps=2**40),
    lambda m: zorv.orbit(m, ("a", 1.0, 1.4, 10), "X", transient=2**40),
    lambda m: m.run(calls=2**31 - 1),
    lambda m: zorv.fixed(m, max_period=64, starts=10**7, threads=2),
])
def test_ctrl_c_stops_long_work(work):
    # Without the stop each of these would take minutes or more.
    timer = threading.Timer(0.3, lambda: os.kill(os.getpid(), signal.SIGINT))
    m = henon()
    start = time.monotonic()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            work(m)
    finally:
        timer.cancel()
    # A generous bound, so that a busy machine cannot fail it; a work that did not stop would
    # take minutes.
    assert time.monotonic() - start < 10


# The work in a process of its own, which sends itself SIGINT from a timer thread once the
# work has begun; it prints how long the KeyboardInterrupt took to come after the signal.
INTERRUPTED_WORK = r"""
import os, signal, sys, threading, time
import zorv
formulas, values, kind = sys.argv[1:4]
m = zorv.Model.load(formulas, values=values, log=os.devnull)
work = {
    "lyapunov": lambda: zorv.lyapunov(m, steps=2**40, transient=0),
    "orbit": lambda: zorv.orbit(m, ("r", 1.0, 1.0, 1), "X1", transient=1000, record=1),
    "fixed": lambda: zorv.fixed(m, max_period=2, starts=10**8),
}[kind]
sent = []
def interrupt():
    sent.append(time.monotonic())
    os.kill(os.getpid(), signal.SIGINT)
threading.Timer(0.5, interrupt).start()
try:
    work()
except KeyboardInterrupt:
    print(time.monotonic() - sent[0])
    sys.exit(0)
sys.exit(3)
"""


def write_lattice(folder, n):
    """A coupled logistic lattice of n cells: every iteration's Jacobian has n rows of n."""
    formulas, values = [], ["r = 3.9", "e = 0.1"]
    for i in range(1, n + 1):
        left, right = n if i == 1 else i - 1, 1 if i == n else i + 1
        formulas.append(f"dX{i}/dt= (1 - e)*r*X{i}*(1 - X{i}) + "
                        f"e/2*r*(X{left}*(1 - X{left}) + X{right}*(1 - X{right}));")
        values.append(f"X{i} = 0.{1 + i % 8}")
    return write_model(folder, "lattice", formulas, values)


def write_powers(folder, n):
    """n formulas of twenty powers X^32767, each 32767 products: long engine calls."""
    formulas, values = [], ["r = 1"]
    for i in range(1, n + 1):
        terms = "+".join(f"X{(i + k - 1) % n + 1}^32767" for k in range(20))
        formulas.append(f"dX{i}/dt= r*({terms})/20;")
        values.append(f"X{i} = 1")
    return write_model(folder, "powers", formulas, values)


def write_model(folder, name, formulas, values):
    (folder / f"{name}.frm").write_text("\n".join(formulas) + "\n")
    (folder / f"{name}.val").write_text("\n".join(values) + "\n")
    return folder / f"{name}.frm", folder / f"{name}.val"


@pytest.mark.parametrize("kind", ["lyapunov", "orbit", "fixed"])
def test_ctrl_c_stops_within_a_moment(kind, tmp_path):
    # One iteration of the lattice's exponent, or one engine call of the powers, takes a tenth
    # of a second or more, and the search of 10^8 starts minutes: the stop must come within
    # 0.2 s; the bound leaves room for a busy machine.
    if kind == "lyapunov":
        formulas, values = write_lattice(tmp_path, 4000)
    elif kind == "orbit":
        formulas, values = write_powers(tmp_path, 400)
    else:
        formulas, values = EXAMPLES / "logistic.frm", EXAMPLES / "logistic.val"
    done = subprocess.run([sys.executable, "-c", INTERRUPTED_WORK, str(formulas), str(values),
                           kind], capture_output=True, timeout=120, check=False,
                          env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
    assert done.returncode == 0, done.stderr.decode()
    assert float(done.stdout) < 0.5
