"""A Ctrl-C stops long work of the module: the interpreter is asked for signals while the
core works without its lock, and the work stops within a fraction of a second."""

import os
import signal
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
