#!/usr/bin/python3
"""How much the Python module adds to a run: Model.run(steps=10**7) of the Henon map from
Python against the same run in C++ (bench/python/RunBench.cpp, the module's own recording
code and the engine alone).

    PYTHONPATH=build/python /usr/bin/python3 bench/python/run_bench.py [BUILD]
"""

import pathlib
import subprocess
import sys
import time

import zorv

REPO = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else REPO / "build"
STEPS = 10**7
REPEATS = 5


def best_seconds(work):
    best = float("inf")
    for _ in range(REPEATS):
        start = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    formulas, values = REPO / "examples" / "henon.frm", REPO / "examples" / "henon.val"
    model = zorv.Model.load(formulas, values=values)
    python = best_seconds(lambda: model.run(steps=STEPS))
    done = subprocess.run([str(BUILD / "python" / "zorv_run_bench"), str(formulas), str(values),
                           str(STEPS), str(REPEATS)], check=True, capture_output=True, text=True)
    cpp = dict((name, float(seconds)) for name, seconds in
               (line.split() for line in done.stdout.splitlines()))
    print(f"Henon, {STEPS} steps, best of {REPEATS}")
    print(f"  Python Model.run          {python:.3f} s")
    print(f"  C++ run, states kept      {cpp['recorded']:.3f} s   Python / C++ = "
          f"{python / cpp['recorded']:.3f}")
    print(f"  C++ engine alone          {cpp['engine']:.3f} s   Python / C++ = "
          f"{python / cpp['engine']:.3f}")


if __name__ == "__main__":
    main()
