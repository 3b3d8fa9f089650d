"""Parameter planes, orbit diagrams and sweeps of Lyapunov exponents on a Dask cluster.

The grid is cut into tiles (a sweep into pieces); each is one task that a worker computes
with this module, the model travelling as its formula text and its values, never as a
pointer; the pieces are put together in order. The result equals zorv.plane (zorv.orbit) bit
for bit, whatever the tile size and the number of workers, since every point is computed
from its index in the whole grid alone. A worker that dies has its tasks computed again by
the scheduler; a task that fails is tried again up to retries times.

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

from typing import Any, List, Optional, Sequence, Tuple

import numpy as np

from . import _analysis
from ._model import Model, _restore, _whole_number

__all__ = ["lyapunov", "orbit", "plane"]

Payload = Tuple[bytes, tuple, str, str]


def _payload(model: Model) -> Payload:
    """What a task carries of the model: its formula text, its values, its name and its
    engine."""
    if not isinstance(model, Model):
        raise TypeError(f"expected a zorv.Model, not {type(model).__name__}")
    _, arguments = model.__reduce__()
    return arguments


# The local calls refuse a result of more values than this before anything is made; the
# whole result is checked here, since the tasks' windows are smaller.
_MOST_VALUES = 2**48


def _check_size(a: int, b: int, what: str) -> None:
    if a * b > _MOST_VALUES:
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


def _tile_size(tile: Any) -> Tuple[int, int]:
    if not isinstance(tile, (tuple, list)) or len(tile) != 2:
        raise TypeError("tile must be a pair (columns, rows)")
    return (_whole_number(tile[0], "tile columns", 1, 2**31),
            _whole_number(tile[1], "tile rows", 1, 2**31))


def plane(client: Any, model: Model, vary: Tuple[Sequence, Sequence], measure: str = "lyapunov",
          transient: int = 1000, steps: int = 1000, max_period: int = 64,
          tolerance: float = 1e-5, *, tile: Tuple[int, int] = (250, 250), threads: int = 1,
          retries: int = 3) -> np.ndarray:
    """zorv.plane on the cluster of client: the same arguments, the same float64 array
    [COUNT2, COUNT1].

    tile: (columns, rows) of one task; the last tiles of a row or column may be smaller.
    threads: threads of one task on its worker (a worker runs as many tasks at once as it
        has threads of its own).
    retries: how often a failed task is tried again.
    """
    settings = dict(transient=transient, steps=steps, max_period=max_period,
                    tolerance=tolerance)
    # Every argument is checked here, by an empty tile, before anything is sent.
    _analysis.plane(model, vary, measure, window=((0, 0), (0, 0)), threads=1, **settings)
    columns, rows = _tile_size(tile)
    threads = _whole_number(threads, "threads", 1, 4096)
    retries = _whole_number(retries, "retries", 0, 1000)
    payload = _payload(model)
    x_count, y_count = int(vary[0][3]), int(vary[1][3])
    _check_size(x_count, y_count, "the plane")
    windows = [(xs, ys) for ys in _cuts(y_count, rows) for xs in _cuts(x_count, columns)]
    futures = [client.submit(_plane_tile, payload, tuple(map(tuple, vary)), measure, settings,
                             window, threads, retries=retries, pure=False)
               for window in windows]
    from distributed import as_completed

    place = {future.key: window for future, window in zip(futures, windows)}
    grid = np.empty((y_count, x_count), dtype=np.float64)
    # Each tile goes into the grid as it arrives and is then let go, so that the memory held
    # is the grid and the tiles in flight, not the grid twice.
    for future, values in as_completed(futures, with_results=True):
        xs, ys = place[future.key]
        grid[ys[0]:ys[1], xs[0]:xs[1]] = values
        future.release()
    return grid


def orbit(client: Any, model: Model, vary: Sequence, plot: str, transient: int = 1000,
          record: int = 200, *, piece: int = 100, threads: int = 1,
          retries: int = 3) -> Tuple[np.ndarray, np.ndarray]:
    """zorv.orbit on the cluster of client, for long sweeps: the same arguments, the same
    (param float64 [k], value float32 [k]).

    piece: parameter values of one task.
    """
    _analysis.orbit(model, vary, plot, transient, record, window=(0, 0), threads=1)
    piece = _whole_number(piece, "piece", 1, 2**62)
    threads = _whole_number(threads, "threads", 1, 4096)
    retries = _whole_number(retries, "retries", 0, 1000)
    _check_size(int(vary[3]), int(record), "the orbit diagram")
    payload = _payload(model)
    futures = [client.submit(_orbit_piece, payload, tuple(vary), plot, transient, record,
                             window, threads, retries=retries, pure=False)
               for window in _cuts(int(vary[3]), piece)]
    parts = client.gather(futures)
    if not parts:
        return np.empty(0, dtype=np.float64), np.empty(0, dtype=np.float32)
    return (np.concatenate([p for p, _ in parts]), np.concatenate([v for _, v in parts]))


def lyapunov(client: Any, model: Model, vary: Sequence, steps: int = 100_000,
             transient: int = 1000, spectrum: bool = False, *, piece: int = 100,
             threads: int = 1, retries: int = 3) -> np.ndarray:
    """zorv.lyapunov with vary on the cluster of client: the same arguments, the same float64
    array [COUNT, exponents].

    piece: parameter values of one task.
    """
    if vary is None:
        raise TypeError("zorv.dask.lyapunov needs vary: a single estimate is one run")
    _analysis.lyapunov(model, steps, transient, spectrum, vary, window=(0, 0), threads=1)
    piece = _whole_number(piece, "piece", 1, 2**62)
    threads = _whole_number(threads, "threads", 1, 4096)
    retries = _whole_number(retries, "retries", 0, 1000)
    _check_size(int(vary[3]), len(model.variables) if spectrum else 1, "the sweep of exponents")
    payload = _payload(model)
    futures = [client.submit(_lyapunov_piece, payload, tuple(vary), steps, transient,
                             bool(spectrum), window, threads, retries=retries, pure=False)
               for window in _cuts(int(vary[3]), piece)]
    directions = len(model.variables) if spectrum else 1
    parts = client.gather(futures)
    return np.concatenate(parts) if parts else np.empty((0, directions), dtype=np.float64)
