"""Parameter planes, orbit diagrams and sweeps of Lyapunov exponents on a Dask cluster.

The grid is cut into tiles (a sweep into pieces); each is one task that a worker computes
with this module, the model travelling as its formula text and its values, never as a
pointer; the pieces are put together in order. The result equals zorv.plane (zorv.orbit) bit
for bit, whatever the tile size and the number of workers, since every point is computed
from its index in the whole grid alone. A worker that dies has its tasks computed again by
the scheduler; a task that fails is tried again up to retries times.

A task that is cancelled (client.restart(), a closed client) or lost (its workers died more
often than the scheduler allows: distributed's KilledWorker) raises zorv.ClusterError naming
the piece; with timeout=SECONDS a computation not done by then raises zorv.ClusterTimeout.
Either way (and on a Ctrl-C) what is left of the computation is cancelled. Workers that never get a task done
(restarted over and over, as under a memory limit below their own footprint) keep a
computation waiting for ever: give it a timeout.

    from dask.distributed import Client
    import zorv, zorv.dask
    client = Client()                       # a LocalCluster of this machine's cores
    # client = Client("scheduler:8786")     # or a cluster: `dask scheduler` on one machine,
    #                                       # `dask worker scheduler:8786` on every other
    grid = zorv.dask.plane(client, m, vary=(("a", 1.0, 1.4, 2000), ("b", 0.0, 0.4, 2000)),
                           measure="lyapunov", tile=(250, 250))

Every worker must be able to `import zorv`: start it with the same PYTHONPATH (build/python)
or install the module there (cmake --install build --prefix ~/.local).
"""

from __future__ import annotations

import math
import numbers
import threading
from typing import Any, Callable, List, Optional, Sequence, Tuple

import numpy as np

from . import _analysis, _core
from ._analysis import _BASINS, _LYAPUNOV, _ORBIT, _PLANE
from ._errors import ClusterError, ClusterTimeout
from ._model import Model, _restore, _whole_number

__all__ = ["basins", "lyapunov", "orbit", "plane"]

Payload = Tuple[bytes, tuple, str, str]


def _payload(model: Model) -> Payload:
    """What a task carries of the model: its formula text, its values, its name and its
    engine."""
    if not isinstance(model, Model):
        raise TypeError(f"expected a zorv.Model, not {type(model).__name__}")
    _, arguments = model.__reduce__()
    return arguments


def _check_size(a: int, b: int, what: str) -> None:
    """The local calls' refusal of a result too large to count, before anything is made; the
    whole result is checked here, since the tasks' windows are smaller."""
    if not _core.result_fits(a, b):
        raise ValueError(f"{what} is too large")


def _cuts(count: int, size: int) -> List[Tuple[int, int]]:
    return [(first, min(first + size, count)) for first in range(0, count, size)]


def _plane_tile(payload: Payload, vary: Any, measure: str, settings: dict,
                window: Tuple[Tuple[int, int], Tuple[int, int]], threads: int) -> np.ndarray:
    return _analysis.plane(_restore(*payload), vary, measure, window=window, threads=threads,
                           **settings)


def _orbit_piece(payload: Payload, vary: Any, plot: str, transient: int, record: int,
                 window: Tuple[int, int], threads: int) -> Tuple[np.ndarray, np.ndarray]:
    return _analysis.orbit(_restore(*payload), vary, plot, transient, record, window=window,
                           threads=threads)


def _lyapunov_piece(payload: Payload, vary: Any, steps: int, transient: int, spectrum: bool,
                    window: Tuple[int, int], threads: int) -> np.ndarray:
    return _analysis.lyapunov(_restore(*payload), steps, transient, spectrum, vary,
                              window=window, threads=threads)


def _basin_rows(payload: Payload, ranges: Any, settings: dict, rows: Tuple[int, int],
                threads: int) -> tuple:
    model = _restore(*payload)
    model.check_runnable()
    return _core.basin_findings(model._core, ranges, rows=rows, threads=threads, **settings)


def _timeout(timeout: object) -> Optional[float]:
    if timeout is None:
        return None
    if isinstance(timeout, bool) or not isinstance(timeout, numbers.Real):
        raise TypeError(f"timeout must be a number of seconds, not {type(timeout).__name__}")
    seconds = float(timeout)
    if not seconds > 0:
        raise ValueError(f"timeout must be a positive number of seconds, not {timeout}")
    return None if math.isinf(seconds) else seconds


def _collect(client: Any, futures: List[Any], take: Callable[[int, Any], None], what: str,
             piece: Callable[[int], str], timeout: Optional[float]) -> None:
    """take(i, result) for every future, as each is done, then lets it go (so that the memory
    held is what is put together, not every result twice). A cancelled or lost task, an
    exception of a task or the timeout cancels what is left and raises."""
    from distributed import KilledWorker, as_completed

    index = {future.key: i for i, future in enumerate(futures)}
    expired = threading.Event()

    def expire() -> None:
        expired.set()
        client.cancel([future for future in futures if not future.done()])

    timer = threading.Timer(timeout, expire) if timeout is not None else None
    if timer is not None:
        timer.daemon = True
        timer.start()
    try:
        left = len(futures)
        for future, result in as_completed(futures, with_results=True, raise_errors=False):
            i = index[future.key]
            if future.status == "finished" and not isinstance(result, BaseException):
                take(i, result)
                future.release()
                left -= 1
                continue
            if future.status != "error":  # cancelled
                if expired.is_set():
                    raise ClusterTimeout(f"{what} was not done within {timeout:g} s: {left} of "
                                         f"{len(futures)} tasks were left, and are cancelled")
                raise ClusterError(f"{piece(i)} was cancelled (did the cluster restart, or the "
                                   f"client close?); the rest of {what} is cancelled")
            try:
                future.result()  # the task's own exception, with its traceback
            except KilledWorker as error:
                raise ClusterError(f"{piece(i)} was lost: the workers computing it died "
                                   f"(KilledWorker); the rest of {what} is cancelled") from error
    except BaseException:
        # Every key, done or not: a task that reached the scheduler only after a restart is
        # alive there although its future was cancelled with the rest.
        client.cancel(futures)
        raise
    finally:
        if timer is not None:
            timer.cancel()


def _gather(client: Any, futures: List[Any], windows: List[Tuple[int, int]], what: str,
            timeout: Optional[float]) -> List[Any]:
    """The results of the pieces of a sweep, in the order of the sweep."""
    parts: List[Any] = [None] * len(futures)

    def take(i: int, result: Any) -> None:
        parts[i] = result

    def piece(i: int) -> str:
        return f"a piece of {what} (points {windows[i][0]}..{windows[i][1] - 1})"

    _collect(client, futures, take, what, piece, timeout)
    return parts


def _tile_size(tile: Any) -> Tuple[int, int]:
    if not isinstance(tile, (tuple, list)) or len(tile) != 2:
        raise TypeError("tile must be a pair (columns, rows)")
    return (_whole_number(tile[0], "tile columns", 1, 2**31),
            _whole_number(tile[1], "tile rows", 1, 2**31))


def plane(client: Any, model: Model, vary: Tuple[Sequence, Sequence], measure: str = "lyapunov",
          transient: int = _PLANE["transient"], steps: int = _PLANE["steps"],
          max_period: int = _PLANE["max_period"], tolerance: float = _PLANE["tolerance"], *, tile: Tuple[int, int] = (250, 250), threads: int = 1,
          retries: int = 3, timeout: Optional[float] = None) -> np.ndarray:
    """zorv.plane on the cluster of client: the same arguments, the same float64 array
    [COUNT2, COUNT1].

    tile: (columns, rows) of one task; the last tiles of a row or column may be smaller.
    threads: threads of one task on its worker (a worker runs as many tasks at once as it
        has threads of its own).
    retries: how often a failed task is tried again.
    timeout: seconds (None or inf: no limit); a plane not done by then raises
        zorv.ClusterTimeout.

    A cancelled or lost tile raises zorv.ClusterError; the tiles left are then cancelled.
    """
    settings = dict(transient=transient, steps=steps, max_period=max_period,
                    tolerance=tolerance)
    # Every argument is checked here, by an empty tile, before anything is sent.
    _analysis.plane(model, vary, measure, window=((0, 0), (0, 0)), threads=1, **settings)
    columns, rows = _tile_size(tile)
    threads = _whole_number(threads, "threads", 1, 4096)
    retries = _whole_number(retries, "retries", 0, 1000)
    timeout = _timeout(timeout)
    payload = _payload(model)
    x_count, y_count = int(vary[0][3]), int(vary[1][3])
    _check_size(x_count, y_count, "the plane")
    windows = [(xs, ys) for ys in _cuts(y_count, rows) for xs in _cuts(x_count, columns)]
    futures = [client.submit(_plane_tile, payload, tuple(map(tuple, vary)), measure, settings,
                             window, threads, retries=retries, pure=False)
               for window in windows]
    grid = np.empty((y_count, x_count), dtype=np.float64)

    def place(i: int, values: np.ndarray) -> None:
        xs, ys = windows[i]
        grid[ys[0]:ys[1], xs[0]:xs[1]] = values

    def piece(i: int) -> str:
        xs, ys = windows[i]
        return (f"a tile of the plane (columns {xs[0]}..{xs[1] - 1}, rows {ys[0]}..{ys[1] - 1})")

    _collect(client, futures, place, "the plane", piece, timeout)
    return grid


def orbit(client: Any, model: Model, vary: Sequence, plot: str,
          transient: int = _ORBIT["transient"], record: int = _ORBIT["record"], *, piece: int = 100, threads: int = 1,
          retries: int = 3, timeout: Optional[float] = None) -> Tuple[np.ndarray, np.ndarray]:
    """zorv.orbit on the cluster of client, for long sweeps: the same arguments, the same
    (param float64 [k], value float32 [k]).

    piece: parameter values of one task.
    timeout, and a cancelled or lost piece: as zorv.dask.plane.
    """
    _analysis.orbit(model, vary, plot, transient, record, window=(0, 0), threads=1)
    piece = _whole_number(piece, "piece", 1, _core.MOST_SWEEP_VALUES)
    threads = _whole_number(threads, "threads", 1, 4096)
    retries = _whole_number(retries, "retries", 0, 1000)
    timeout = _timeout(timeout)
    _check_size(int(vary[3]), int(record), "the orbit diagram")
    payload = _payload(model)
    windows = _cuts(int(vary[3]), piece)
    futures = [client.submit(_orbit_piece, payload, tuple(vary), plot, transient, record,
                             window, threads, retries=retries, pure=False)
               for window in windows]
    parts = _gather(client, futures, windows, "the orbit diagram", timeout)
    if not parts:
        values = np.float64 if model.precision == "double" else np.float32
        return np.empty(0, dtype=np.float64), np.empty(0, dtype=values)
    return (np.concatenate([p for p, _ in parts]), np.concatenate([v for _, v in parts]))


def lyapunov(client: Any, model: Model, vary: Sequence, steps: int = _LYAPUNOV["steps"],
             transient: int = _LYAPUNOV["transient"], spectrum: bool = False, *, piece: int = 100,
             threads: int = 1, retries: int = 3, timeout: Optional[float] = None) -> np.ndarray:
    """zorv.lyapunov with vary on the cluster of client: the same arguments, the same float64
    array [COUNT, exponents].

    piece: parameter values of one task.
    timeout, and a cancelled or lost piece: as zorv.dask.plane.
    """
    if vary is None:
        raise TypeError("zorv.dask.lyapunov needs vary: a single estimate is one run")
    _analysis.lyapunov(model, steps, transient, spectrum, vary, window=(0, 0), threads=1)
    piece = _whole_number(piece, "piece", 1, _core.MOST_SWEEP_VALUES)
    threads = _whole_number(threads, "threads", 1, 4096)
    retries = _whole_number(retries, "retries", 0, 1000)
    timeout = _timeout(timeout)
    _check_size(int(vary[3]), len(model.variables) if spectrum else 1, "the sweep of exponents")
    payload = _payload(model)
    windows = _cuts(int(vary[3]), piece)
    futures = [client.submit(_lyapunov_piece, payload, tuple(vary), steps, transient,
                             bool(spectrum), window, threads, retries=retries, pure=False)
               for window in windows]
    directions = len(model.variables) if spectrum else 1
    parts = _gather(client, futures, windows, "the sweep of exponents", timeout)
    return np.concatenate(parts) if parts else np.empty((0, directions), dtype=np.float64)


def basins(client: Any, model: Model, vary: Any, transient: int = _BASINS["transient"],
           steps: int = _BASINS["steps"], max_period: int = _BASINS["max_period"],
           tolerance: float = _BASINS["tolerance"], cells: int = _BASINS["cells"], *,
           rows: int = 50, threads: int = 1, retries: int = 3,
           timeout: Optional[float] = None) -> "_analysis.Basins":
    """zorv.basins on the cluster of client: the same arguments, the same Basins.

    Each task finds what the orbits of some rows of the grid settle on (rows of the second
    varied value; of the first when only one is varied); the client names the attractors from
    every finding in the order of the starts, as zorv.basins does, so the result is the same
    bit for bit.
    rows: rows of one task.
    timeout, and a cancelled or lost task: as zorv.dask.plane.
    """
    _analysis._model(model)
    ranges = _analysis._basins_vary(model, vary)
    settings = _analysis._basins_settings(transient, steps, max_period, tolerance, cells)
    rows = _whole_number(rows, "rows", 1, 2**31)
    threads = _whole_number(threads, "threads", 1, 4096)
    retries = _whole_number(retries, "retries", 0, 1000)
    timeout = _timeout(timeout)
    _check_size(int(ranges[0][3]), int(ranges[-1][3]) if len(ranges) > 1 else 1, "the basins")
    payload = _payload(model)
    count = int(ranges[-1][3])
    windows = _cuts(count, rows)
    futures = [client.submit(_basin_rows, payload, ranges, settings, window, threads,
                             retries=retries, pure=False)
               for window in windows]
    parts = _gather(client, futures, windows, "the basins", timeout)
    shape = [int(r[3]) for r in reversed(ranges)]
    findings = [np.concatenate([p[j] for p in parts]) for j in range(5)]
    return _analysis._basins_result(
        _core.basin_atlas(len(model.variables), settings["tolerance"], *findings, shape))
