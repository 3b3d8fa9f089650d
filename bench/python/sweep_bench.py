#!/usr/bin/python3
"""Whether the Python module's sweeps keep up with zorv-explore: zorv.plane and zorv.orbit
against `zorv-explore plane` and `zorv-explore orbit` on the same grid, at 1, 4 and every
thread, wall time and CPU time, best of a few. The module is held to 1.1 times the tool's
wall time and CPU time; a ratio above that is marked.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/sweep_bench.py [BUILD]
"""

import os
import pathlib
import resource
import subprocess
import sys
import tempfile
import time

import zorv

REPO = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else REPO / "build"
EXPLORE = BUILD / "src" / "zorv-explore"
FORMULAS, VALUES = REPO / "examples" / "henon.frm", REPO / "examples" / "henon.val"
REPEATS = 3
MOST = 1.1

PLANE = (("a", 1.0, 1.4, 300), ("b", 0.0, 0.3, 300))
ORBIT = ("a", 1.0, 1.4, 4000)
# Long transients, so that the runs and not the CSV of the tool are measured.
TRANSIENT = 20000


def cpu_of(who):
    usage = resource.getrusage(who)
    return usage.ru_utime + usage.ru_stime


def best(work, who):
    """(wall, cpu) seconds, each the best of REPEATS."""
    walls, cpus = [], []
    for _ in range(REPEATS):
        cpu = cpu_of(who)
        start = time.perf_counter()
        work()
        walls.append(time.perf_counter() - start)
        cpus.append(cpu_of(who) - cpu)
    return min(walls), min(cpus)


def tool(words):
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run([str(EXPLORE), *words, "--quiet", "--log", os.path.join(scratch, "p.log"),
                        "--csv", os.devnull, "--values", str(VALUES), str(FORMULAS)],
                       check=True)


def vary_text(v):
    return f"{v[0]}={v[1]}:{v[2]}:{v[3]}"


def main():
    model = zorv.Model.load(FORMULAS, values=VALUES)
    every = zorv._core.every_core()
    cases = {
        "plane lyapunov 300x300": (
            lambda t: zorv.plane(model, PLANE, "lyapunov", threads=t),
            lambda t: tool(["plane", "--vary", vary_text(PLANE[0]), "--vary",
                            vary_text(PLANE[1]), "--measure", "lyapunov", "--threads", str(t)])),
        "orbit 4000 values": (
            lambda t: zorv.orbit(model, ORBIT, "X", transient=TRANSIENT, threads=t),
            lambda t: tool(["orbit", "--vary", vary_text(ORBIT), "--plot", "X", "--transient",
                            str(TRANSIENT), "--threads", str(t)])),
    }
    print(f"Henon, best of {REPEATS}; Python / zorv-explore, held to {MOST}")
    failed = False
    for name, (python, explore) in cases.items():
        for threads in sorted({1, 4, every}):
            py_wall, py_cpu = best(lambda: python(threads), resource.RUSAGE_SELF)
            ex_wall, ex_cpu = best(lambda: explore(threads), resource.RUSAGE_CHILDREN)
            wall, cpu = py_wall / ex_wall, py_cpu / ex_cpu
            mark = "" if wall <= MOST and cpu <= MOST else "   above the mark"
            failed = failed or bool(mark)
            print(f"  {name:24} threads {threads:3}: wall {py_wall:.3f} / {ex_wall:.3f} s = "
                  f"{wall:.2f}, cpu {py_cpu:.3f} / {ex_cpu:.3f} s = {cpu:.2f}{mark}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
