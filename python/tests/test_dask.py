"""zorv.dask on a LocalCluster of separate worker processes: the same planes and orbit
diagrams as the local calls, bit for bit, for any tiling; a worker killed in the middle of a
computation has its tiles computed again; a restart, a task lost or the timeout raise a
zorv.ClusterError and cancel what is left."""

import os
import re
import signal
import threading
import time

import numpy as np
import pytest

distributed = pytest.importorskip("distributed")
dask = pytest.importorskip("dask")

import zorv  # noqa: E402
import zorv.dask  # noqa: E402
from conftest import EXAMPLES  # noqa: E402


def henon():
    return zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")


def cluster(workers=2):
    return distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                    dashboard_address=":0", silence_logs=40)


@pytest.fixture(scope="module")
def client():
    with cluster() as local, distributed.Client(local) as client:
        assert len(client.scheduler_info()["workers"]) == 2
        yield client


VARY = (("a", 0.9, 1.5, 23), ("b", -0.3, 0.4, 17))


@pytest.mark.parametrize("tile", [(1, 1), (4, 3), (23, 1), (5, 17), (100, 100)])
@pytest.mark.parametrize("measure", ["lyapunov", "period"])
def test_a_plane_on_the_cluster_is_the_local_plane_bit_for_bit(tile, measure, client):
    model = henon()
    local = zorv.plane(model, VARY, measure, steps=300)
    spread = zorv.dask.plane(client, model, VARY, measure, steps=300, tile=tile)
    assert spread.dtype == np.float64 and spread.shape == (17, 23)
    assert spread.tobytes() == local.tobytes()


@pytest.mark.parametrize("piece", [1, 7, 1000])
def test_an_orbit_on_the_cluster_is_the_local_orbit_bit_for_bit(piece, client):
    model = henon()
    vary = ("a", 1.0, 1.4, 41)
    local = zorv.orbit(model, vary, "X", transient=200, record=30)
    spread = zorv.dask.orbit(client, model, vary, "X", transient=200, record=30, piece=piece)
    assert spread[0].tobytes() == local[0].tobytes()
    assert spread[1].tobytes() == local[1].tobytes()


@pytest.mark.parametrize("spectrum", [False, True])
def test_a_sweep_of_exponents_on_the_cluster_is_the_local_sweep_bit_for_bit(spectrum, client):
    model = henon()
    vary = ("a", 0.2, 1.5, 29)
    local = zorv.lyapunov(model, steps=2000, spectrum=spectrum, vary=vary)
    spread = zorv.dask.lyapunov(client, model, vary, steps=2000, spectrum=spectrum, piece=4)
    assert spread.shape == local.shape and spread.tobytes() == local.tobytes()


def test_the_model_travels_with_its_changed_values(client):
    model = henon()
    model["b"] = 0.25
    model["x"] = 0.5
    vary = (("a", 1.0, 1.4, 9), ("y", -0.1, 0.1, 5))
    assert (zorv.dask.plane(client, model, vary, "escape", tile=(2, 2)).tobytes() ==
            zorv.plane(model, vary, "escape").tobytes())


def test_bad_arguments_are_refused_before_anything_is_sent(client):
    with pytest.raises(ValueError):
        zorv.dask.plane(client, henon(), VARY, "colour")
    with pytest.raises(TypeError):
        zorv.dask.plane(client, henon(), VARY, tile=5)
    with pytest.raises(zorv.ValuesError):
        zorv.dask.plane(client, zorv.Model.load(EXAMPLES / "henon.frm"), VARY)
    # Results too large to count are refused as the local calls refuse them, at once.
    huge = 2**40
    with pytest.raises(ValueError, match="the plane is too large"):
        zorv.dask.plane(client, henon(), (("a", 1.0, 1.4, huge), ("b", 0.0, 0.3, huge)))
    with pytest.raises(ValueError, match="the orbit diagram is too large"):
        zorv.dask.orbit(client, henon(), ("a", 1.0, 1.4, huge), "X", record=2**30)
    with pytest.raises(ValueError, match="the sweep of exponents is too large"):
        zorv.dask.lyapunov(client, henon(), ("a", 1.0, 1.4, 2**49), spectrum=True)


def tiles_left(client):
    """The plane's tiles the scheduler still has to compute (finished tiles are let go by
    zorv.dask.plane as they arrive, so they cannot be counted)."""
    return client.run_on_scheduler(lambda dask_scheduler: sum(
        task.state in ("waiting", "queued", "no-worker", "processing")
        for key, task in dask_scheduler.tasks.items() if str(key).startswith("_plane_tile")))


def test_a_worker_killed_during_the_computation_leaves_the_same_array():
    model = henon()
    vary = (("a", 0.9, 1.5, 30), ("b", -0.3, 0.4, 30))
    local = zorv.plane(model, vary, steps=6000)
    with cluster() as local_cluster, distributed.Client(local_cluster) as client:
        results = []
        work = threading.Thread(target=lambda: results.append(
            zorv.dask.plane(client, model, vary, steps=6000, tile=(3, 3))))
        work.start()
        # Until the tiles are out and a few of the 100 are done; no longer than a minute.
        deadline = time.monotonic() + 60
        while not 0 < tiles_left(client) <= 95 and time.monotonic() < deadline:
            threading.Event().wait(0.01)
        busy = [address for address, keys in client.processing().items() if keys]
        pids = client.run(os.getpid)
        left_at_kill = tiles_left(client)
        os.kill(pids[busy[0]], signal.SIGKILL)
        work.join()
        assert left_at_kill > 0
        assert pids[busy[0]] not in client.run(os.getpid).values()
    assert results[0].tobytes() == local.tobytes()


def start_and_wait_for_work(client, call, prefix):
    """call() on a thread of its own, once some of its tasks are being computed; gives the
    thread and the list its result or exception goes to."""
    outcome = []

    def work():
        try:
            outcome.append(call())
        except Exception as error:  # noqa: BLE001 - the test looks at it
            outcome.append(error)

    thread = threading.Thread(target=work)
    thread.start()
    deadline = time.monotonic() + 60
    while not tasks_in(client, prefix, ("processing",)) and time.monotonic() < deadline:
        threading.Event().wait(0.01)
    return thread, outcome


def tasks_in(client, prefix, states):
    return client.run_on_scheduler(lambda dask_scheduler, prefix=prefix, states=states: sum(
        task.state in states for key, task in dask_scheduler.tasks.items()
        if str(key).startswith(prefix)))


LONG = [
    ("_plane_tile", lambda c, m: zorv.dask.plane(c, m, (("a", 0.9, 1.5, 30), ("b", -0.3, 0.4, 30)),
                                                 steps=3_000_000, tile=(3, 3)),
     r"a tile of the plane \(columns \d+\.\.\d+, rows \d+\.\.\d+\) was cancelled \(did the "
     r"cluster restart, or the client close\?\); the rest of the plane is cancelled"),
    ("_orbit_piece", lambda c, m: zorv.dask.orbit(c, m, ("a", 1.0, 1.4, 40), "X",
                                                  transient=10**8, piece=2),
     r"a piece of the orbit diagram \(points \d+\.\.\d+\) was cancelled \(did the cluster "
     r"restart, or the client close\?\); the rest of the orbit diagram is cancelled"),
    ("_lyapunov_piece", lambda c, m: zorv.dask.lyapunov(c, m, ("a", 1.0, 1.4, 40),
                                                        steps=10**7, piece=2),
     r"a piece of the sweep of exponents \(points \d+\.\.\d+\) was cancelled \(did the cluster "
     r"restart, or the client close\?\); the rest of the sweep of exponents is cancelled"),
]


@pytest.mark.parametrize("prefix, call, message", LONG, ids=["plane", "orbit", "lyapunov"])
def test_a_restart_during_a_computation_raises_a_cluster_error(prefix, call, message):
    model = henon()
    with cluster() as local_cluster, distributed.Client(local_cluster) as client:
        thread, outcome = start_and_wait_for_work(client, lambda: call(client, model), prefix)
        client.restart()
        thread.join()
        assert isinstance(outcome[0], zorv.ClusterError)
        assert isinstance(outcome[0], RuntimeError)
        assert re.fullmatch(message, str(outcome[0]))
        # Nothing of the call is left to compute, and the cluster computes the next one.
        assert tasks_in(client, prefix, ("waiting", "queued", "no-worker", "processing")) == 0
        vary = (("a", 1.0, 1.4, 9), ("b", 0.0, 0.3, 5))
        assert (zorv.dask.plane(client, model, vary, tile=(2, 2)).tobytes() ==
                zorv.plane(model, vary).tobytes())


def test_a_tile_whose_worker_died_too_often_raises_a_cluster_error():
    model = henon()
    with dask.config.set({"distributed.scheduler.allowed-failures": 0}), \
            cluster() as local_cluster, distributed.Client(local_cluster) as client:
        thread, outcome = start_and_wait_for_work(client, lambda: LONG[0][1](client, model),
                                                  "_plane_tile")
        busy = [address for address, keys in client.processing().items() if keys]
        os.kill(client.run(os.getpid)[busy[0]], signal.SIGKILL)
        thread.join()
        assert isinstance(outcome[0], zorv.ClusterError)
        assert re.fullmatch(r"a tile of the plane \(columns \d+\.\.\d+, rows \d+\.\.\d+\) was "
                            r"lost: the workers computing it died \(KilledWorker\); the rest of "
                            r"the plane is cancelled", str(outcome[0]))
        assert isinstance(outcome[0].__cause__, distributed.KilledWorker)


def test_workers_restarted_over_and_over_end_in_the_timeout():
    # Each worker is above its memory limit as soon as it starts, so its nanny restarts it
    # again and again and no tile is ever done; without a timeout the call would wait forever.
    model = henon()
    with dask.config.set({"distributed.scheduler.allowed-failures": 1000}), \
            distributed.LocalCluster(n_workers=1, threads_per_worker=1, processes=True,
                                     dashboard_address=":0", silence_logs=50,
                                     memory_limit="60MB") as local_cluster, \
            distributed.Client(local_cluster) as client:
        start = time.monotonic()
        with pytest.raises(zorv.ClusterTimeout) as raised:
            zorv.dask.plane(client, model, (("a", 0.9, 1.5, 30), ("b", -0.3, 0.4, 30)),
                            steps=100_000, tile=(10, 10), timeout=2)
        assert 2 <= time.monotonic() - start < 30
        assert str(raised.value) == ("the plane was not done within 2 s: 9 of 9 tasks were "
                                     "left, and are cancelled")
        assert isinstance(raised.value, TimeoutError)
        assert isinstance(raised.value, zorv.ClusterError)


def test_a_timeout_cancels_what_is_left(client):
    model = henon()
    with pytest.raises(zorv.ClusterTimeout,
                       match=r"^the orbit diagram was not done within 0\.5 s: \d+ of 20 tasks "
                             r"were left, and are cancelled$"):
        # Each piece takes about a second: the 20 would take ten on the two workers.
        zorv.dask.orbit(client, model, ("a", 1.0, 1.4, 40), "X", transient=10**8, piece=2,
                        timeout=0.5)
    assert tasks_in(client, "_orbit_piece", ("waiting", "queued", "no-worker", "processing")) == 0
    # A timeout long enough, or none, changes nothing.
    vary = (("a", 1.0, 1.4, 9), ("b", 0.0, 0.3, 5))
    for timeout in (60, float("inf")):
        assert (zorv.dask.plane(client, model, vary, tile=(2, 2), timeout=timeout).tobytes() ==
                zorv.plane(model, vary).tobytes())


@pytest.mark.parametrize("timeout, error", [(0, ValueError), (-1, ValueError),
                                            (float("nan"), ValueError), ("5", TypeError),
                                            (True, TypeError)])
def test_a_bad_timeout_is_refused_before_anything_is_sent(timeout, error, client):
    for call in (lambda: zorv.dask.plane(client, henon(), VARY, timeout=timeout),
                 lambda: zorv.dask.orbit(client, henon(), ("a", 1.0, 1.4, 4), "X",
                                         timeout=timeout),
                 lambda: zorv.dask.lyapunov(client, henon(), ("a", 1.0, 1.4, 4),
                                            timeout=timeout)):
        with pytest.raises(error, match="timeout must be"):
            call()
