"""zorv.basins and the new options of zorv.orbit give what zorv-explore writes, on any number
of threads; zorv.dask.basins the same bit for bit."""

import csv
import io

import numpy as np
import pytest

import zorv
from conftest import EXAMPLES

HENON = ["--values", EXAMPLES / "henon.val", EXAMPLES / "henon.frm"]


def henon():
    return zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")


def cubic(precision="single"):
    return zorv.Model.from_text("dX/dt= 1.5*X - X^3;\n", values={"X": 0.1}, precision=precision)


def rows_of(text):
    return list(csv.reader(io.StringIO(text)))


def test_the_cubic_maps_basins_are_its_two_fixed_points():
    found = zorv.basins(cubic(), ("X", -2.0, 2.0, 10_000), threads=3)
    assert found.labels.shape == (10_000,) and found.labels.dtype == np.int32
    assert [(a.label, a.period) for a in found.attractors] == [(1, 1), (2, 1)]
    assert abs(found.attractors[0].point[0] + np.sqrt(0.5)) < 1e-7
    assert abs(found.attractors[1].point[0] - np.sqrt(0.5)) < 1e-7
    assert found.attractors[0].starts == found.attractors[1].starts
    assert found.escape == 0.2096 and found.undefined == 0.0
    mirrored = found.labels[::-1]
    assert np.array_equal(found.labels, np.where(mirrored >= 1, 3 - mirrored, mirrored))


def test_a_double_precision_models_attractors_are_float64(explore, tmp_path):
    # The points of the basins command's list, to the last bit; single precision keeps float32.
    (tmp_path / "cubic.frm").write_text("dX/dt= 1.5*X - X^3;\n")
    (tmp_path / "cubic.val").write_text("X = 0.1\n")
    out = explore(["basins", "--precision", "double", "--vary", "X=-2:2:10000", "--quiet",
                   "--log", tmp_path / "parse.log", "--values", tmp_path / "cubic.val",
                   tmp_path / "cubic.frm"], tmp_path)
    listed = rows_of(out)
    found = zorv.basins(cubic("double"), ("X", -2.0, 2.0, 10_000))
    assert [a.point.dtype for a in found.attractors] == [np.float64, np.float64]
    assert [a.point.tolist() for a in found.attractors] == [[float(row[2])] for row in listed[1:3]]
    assert found.attractors[1].point[0] == np.sqrt(0.5)
    assert [a.point.dtype for a in zorv.basins(cubic(), ("X", -2.0, 2.0, 100)).attractors] == \
        [np.float32, np.float32]


@pytest.mark.parametrize("threads", [1, 4])
def test_basins_are_the_basins_command(threads, explore, tmp_path):
    out = explore(["basins", "--vary", "X=-2:2:41", "--vary", "Y=-2:2:37", "--steps", "600",
                   "--quiet", "--threads", "2", "--log", tmp_path / "parse.log", "--csv",
                   tmp_path / "labels.csv", *HENON], tmp_path)
    listed = rows_of(out)
    labels = rows_of((tmp_path / "labels.csv").read_text())
    found = zorv.basins(henon(), (("X", -2, 2, 41), ("Y", -2, 2, 37)), steps=600,
                        threads=threads)
    assert found.labels.shape == (37, 41)
    assert [int(row[2]) for row in labels[1:]] == found.labels.ravel().tolist()
    assert listed[0] == ["attractor", "period", "X", "Y", "starts", "share"]
    assert len(found.attractors) == 1 and listed[1][1] == "chaotic"
    attractor = found.attractors[0]
    assert attractor.period == 0
    assert [np.float32(x) for x in listed[1][2:4]] == attractor.point.tolist()
    assert int(listed[1][4]) == attractor.starts
    assert float(listed[2][5]) == found.escape


def test_orbit_carried_both_ways_and_of_several_variables_is_the_orbit_command(explore,
                                                                                tmp_path):
    out = explore(["orbit", "--vary", "a=1.0:1.4:12", "--plot", "X,Y", "--carry", "both",
                   "--starts", "2", "--record", "3", "--quiet", "--log", tmp_path / "parse.log",
                   "--csv", "-", *HENON], tmp_path)
    rows = rows_of(out)
    assert rows[0] == ["a", "direction", "start", "step", "X", "Y"]
    diagram = zorv.orbit(henon(), ("a", 1.0, 1.4, 12), ["X", "Y"], record=3, starts=2,
                         carry="both")
    assert isinstance(diagram, zorv.OrbitDiagram)
    assert diagram.value.shape == (len(rows) - 1, 2)
    assert [np.float32(r[0]) for r in rows[1:]] == diagram.param.astype(np.float32).tolist()
    assert [r[1] == "down" for r in rows[1:]] == diagram.down.tolist()
    assert [int(r[2]) for r in rows[1:]] == diagram.start.tolist()
    assert [[np.float32(r[4]), np.float32(r[5])] for r in rows[1:]] == diagram.value.tolist()


def test_orbit_refuses_a_carried_window_and_a_bad_carry():
    with pytest.raises(ValueError, match="carry must be"):
        zorv.orbit(henon(), ("a", 1.0, 1.4, 12), "X", carry="sideways")
    with pytest.raises(ValueError, match="in no window"):
        zorv.orbit(henon(), ("a", 1.0, 1.4, 12), "X", carry="up", window=(2, 5))
    with pytest.raises(ValueError, match="no variable"):
        zorv.basins(henon(), ("a", 1.0, 1.4, 12))


def test_basins_on_the_cluster_are_the_local_basins_bit_for_bit():
    distributed = pytest.importorskip("distributed")
    import zorv.dask
    model = henon()
    vary = (("X", -2, 2, 31), ("Y", -2, 2, 23))
    local = zorv.basins(model, vary, steps=500)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=":0", silence_logs=40) as cluster, \
            distributed.Client(cluster) as client:
        for rows in (1, 7, 100):
            spread = zorv.dask.basins(client, model, vary, steps=500, rows=rows)
            assert spread.labels.tobytes() == local.labels.tobytes()
            assert len(spread.attractors) == len(local.attractors)
            for a, b in zip(spread.attractors, local.attractors):
                assert (a.label, a.period, a.starts) == (b.label, b.period, b.starts)
                assert a.point.tobytes() == b.point.tobytes()
        one = zorv.dask.basins(client, cubic(), ("X", -2.0, 2.0, 1000), rows=64)
        assert one.labels.tobytes() == zorv.basins(cubic(), ("X", -2.0, 2.0, 1000)).labels.tobytes()
        # A double-precision model's findings travel as doubles: the same float64 points.
        wide = zorv.dask.basins(client, cubic("double"), ("X", -2.0, 2.0, 1000), rows=64)
        near = zorv.basins(cubic("double"), ("X", -2.0, 2.0, 1000))
        assert wide.labels.tobytes() == near.labels.tobytes()
        assert [a.point.dtype for a in wide.attractors] == [np.float64, np.float64]
        assert [a.point.tobytes() for a in wide.attractors] == \
            [a.point.tobytes() for a in near.attractors]
