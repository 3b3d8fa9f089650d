"""Shared fixtures: where zorv-batch and the examples are, and the reading of its CSV."""

import csv
import io
import os
import pathlib
import subprocess

import numpy as np
import pytest

import zorv

REPO = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = REPO / "examples"
# The module lives in <build>/python/zorv; zorv-batch was built beside it.
BUILD = pathlib.Path(os.environ.get("ZORV_BUILD", pathlib.Path(zorv.__file__).parents[2]))
BATCH = BUILD / "src" / "zorv-batch"
EXPLORE = BUILD / "src" / "zorv-explore"


def run_batch(args, cwd):
    return subprocess.run([str(BATCH), *map(str, args)], cwd=cwd, capture_output=True,
                          check=False)


def run_explore(args, cwd):
    done = subprocess.run([str(EXPLORE), *map(str, args)], cwd=cwd, capture_output=True,
                          check=False)
    assert done.returncode == 0, done.stderr
    return done.stdout.decode()


def read_csv(text):
    """A zorv-batch CSV as (names, t, values, undefined): empty fields are undefined."""
    rows = list(csv.reader(io.StringIO(text)))
    names = rows[0][1:]
    body = rows[1:]
    t = np.array([int(row[0]) for row in body], dtype=np.int64)
    undefined = np.array([[field == "" for field in row[1:]] for row in body], dtype=bool)
    values = np.array([[float(field) if field else np.nan for field in row[1:]] for row in body],
                      dtype=np.float64).astype(np.float32)
    return names, t, values.reshape(len(body), len(names)), undefined.reshape(len(body), len(names))


def assert_same_bits(ours, theirs, undefined):
    """Every defined field holds the same single, bit for bit (NaN matches any NaN)."""
    defined = ~undefined
    a = ours[defined]
    b = theirs[defined]
    both_nan = np.isnan(a) & np.isnan(b)
    assert np.array_equal(a.view(np.uint32)[~both_nan], b.view(np.uint32)[~both_nan])
    assert np.array_equal(np.isnan(a), np.isnan(b))


@pytest.fixture
def batch():
    if not BATCH.exists():
        pytest.skip(f"zorv-batch is not built at {BATCH}")
    return run_batch


@pytest.fixture
def explore():
    if not EXPLORE.exists():
        pytest.skip(f"zorv-explore is not built at {EXPLORE}")
    return run_explore
