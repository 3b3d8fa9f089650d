#!/usr/bin/python3
"""The Henon Lyapunov plane (a from 1 to 1.4, b from 0 to 0.3, transient 0, 1000 steps a point)
by zorv.plane on one thread against the same plane written in numpy over the whole grid in
float32 on one core: the map and its tangent vector, its length, logarithm and division every
step, each an array operation over every point at once. The rounds alternate, and the ratio
numpy / zorv is the median of the rounds'; zorv is held to 10 times numpy's speed.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/lyapunov_numpy_bench.py [SIDE] [ROUNDS]
"""

import os

# One core for numpy (its array operations use one anyway; the libraries below it must not).
for name in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ[name] = "1"

import pathlib  # noqa: E402
import statistics  # noqa: E402
import sys  # noqa: E402
import time  # noqa: E402

import numpy as np  # noqa: E402

import zorv  # noqa: E402

REPO = pathlib.Path(__file__).resolve().parents[2]
FORMULAS, VALUES = REPO / "examples" / "henon.frm", REPO / "examples" / "henon.val"
STEPS = 1000
LEAST = 10.0


def numpy_plane(side):
    one = np.float32(1)
    a = np.broadcast_to(np.linspace(1.0, 1.4, side, dtype=np.float32)[None, :], (side, side))
    b = np.broadcast_to(np.linspace(0.0, 0.3, side, dtype=np.float32)[:, None], (side, side))
    a, b = np.ascontiguousarray(a), np.ascontiguousarray(b)
    x = np.zeros((side, side), np.float32)
    y = np.zeros((side, side), np.float32)
    u = np.full((side, side), 1 / np.sqrt(1.25), np.float32)
    v = np.full((side, side), 0.5 / np.sqrt(1.25), np.float32)
    total = np.zeros((side, side), np.float32)
    with np.errstate(all="ignore"):
        for _ in range(STEPS):
            nu = np.float32(-2) * a * x * u + v
            nv = b * u
            x, y = one - a * x * x + y, b * x
            norm = np.sqrt(nu * nu + nv * nv)
            total += np.log(norm)
            u, v = nu / norm, nv / norm
    return total / np.float32(STEPS)


def main():
    side = int(sys.argv[1]) if len(sys.argv) > 1 else 300
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    model = zorv.Model.load(FORMULAS, values=VALUES)
    vary = (("a", 1.0, 1.4, side), ("b", 0.0, 0.3, side))
    ratios, numpys, zorvs = [], [], []
    for _ in range(rounds):
        start = time.perf_counter()
        numpy_plane(side)
        numpys.append(time.perf_counter() - start)
        start = time.perf_counter()
        zorv.plane(model, vary, "lyapunov", transient=0, steps=STEPS, threads=1)
        zorvs.append(time.perf_counter() - start)
        ratios.append(numpys[-1] / zorvs[-1])
    ratio = statistics.median(ratios)
    mark = "" if ratio >= LEAST else "   below the mark"
    print(f"Henon Lyapunov plane {side}x{side}, {STEPS} steps, one thread, {rounds} rounds: "
          f"numpy float32 {statistics.median(numpys):.3f} s, zorv {statistics.median(zorvs):.3f} s, "
          f"numpy / zorv {ratio:.2f} (rounds {min(ratios):.2f}..{max(ratios):.2f}), held to "
          f"{LEAST:g}{mark}")
    return 1 if mark else 0


if __name__ == "__main__":
    sys.exit(main())
