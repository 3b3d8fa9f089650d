#!/usr/bin/python3
"""A Lyapunov plane of the Henon map on a LocalCluster using every core (one worker process
a core, one thread each), against the local zorv.plane on every core's thread. The cluster
is started, and every worker has imported zorv, before the clock starts.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/dask_bench.py [SIZE] [TILE]
"""

import os
import pathlib
import sys
import time

from dask.distributed import Client, LocalCluster

import zorv
import zorv.dask

REPO = pathlib.Path(__file__).resolve().parents[2]


def best_seconds(work, repeats=3):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        result = work()
        best = min(best, time.perf_counter() - start)
    return best, result


def main():
    size = int(sys.argv[1]) if len(sys.argv) > 1 else 400
    tile = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    cores = os.cpu_count()
    model = zorv.Model.load(REPO / "examples" / "henon.frm",
                            values=REPO / "examples" / "henon.val")
    vary = (("a", 1.0, 1.4, size), ("b", 0.0, 0.4, size))
    local, grid = best_seconds(lambda: zorv.plane(model, vary))
    with LocalCluster(n_workers=cores, threads_per_worker=1, processes=True,
                      dashboard_address=":0", silence_logs=40) as cluster, \
            Client(cluster) as client:
        zorv.dask.plane(client, model, (vary[0][:3] + (cores,), vary[1][:3] + (2,)),
                        tile=(1, 1))
        spread, same = best_seconds(lambda: zorv.dask.plane(client, model, vary,
                                                            tile=(tile, tile)))
    print(f"Lyapunov plane {size} x {size}, 1000 + 1000 iterations a point, {cores} cores, "
          f"tiles {tile} x {tile}")
    print(f"  zorv.plane, {cores} threads       {local:.3f} s")
    print(f"  zorv.dask.plane, {cores} workers  {spread:.3f} s   dask / local = "
          f"{spread / local:.3f}")
    print(f"  the same bits: {same.tobytes() == grid.tobytes()}")


if __name__ == "__main__":
    main()
