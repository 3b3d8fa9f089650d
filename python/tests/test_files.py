"""The module's own files: a log that is one of the files read is refused, the log replaces
its file whole or not at all, and files are read as the tools read them, a line of any length
in bounded memory."""

import errno
import os
import pathlib
import subprocess
import sys

import pytest

import zorv
from conftest import BATCH, BUILD

FORMULAS = b"dX/dt= a*X*(1-X);\ndY/dt= X;\n"
VALUES = b"X=0.5\nY=0\na=3\n"
BOUNDS = b"X < 10\n"
LOG = b"1: dX/dt= a*X*(1-X);\n2: dY/dt= X;\n"
OLD_LOG = b"1: dZ/dt= Z;\n"
FAULTS = BUILD / "tests" / "libzorv_fault_injection.so"
# The child interpreters import this very module, wherever they run.
PACKAGE = dict(os.environ, PYTHONPATH=os.pathsep.join(
    [str(pathlib.Path(zorv.__file__).parents[1])] + sys.path))


@pytest.fixture
def files(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    for name, text in (("l.frm", FORMULAS), ("l.val", VALUES), ("l.bou", BOUNDS)):
        (tmp_path / name).write_bytes(text)
    return tmp_path


def _unchanged(folder):
    return ((folder / "l.frm").read_bytes(), (folder / "l.val").read_bytes(),
            (folder / "l.bou").read_bytes()) == (FORMULAS, VALUES, BOUNDS)


@pytest.mark.parametrize("what,input_name", [("the formula file", "l.frm"),
                                             ("the values file", "l.val"),
                                             ("the bounds file", "l.bou")])
@pytest.mark.parametrize("naming", ["same", "hard link", "symlink", "dot"])
def test_a_log_that_is_a_file_read_is_refused_before_anything_is_written(files, what,
                                                                         input_name, naming):
    if naming == "same":
        log = input_name
    elif naming == "dot":
        log = "./" + input_name
    else:
        log = "other." + input_name
        (os.link if naming == "hard link" else os.symlink)(input_name, files / log)
    with pytest.raises(ValueError) as raised:
        zorv.Model.load("l.frm", values="l.val", bounds="l.bou", log=log)
    assert str(raised.value) == f"log '{log}' is {what} '{input_name}', which it would overwrite"
    assert _unchanged(files)
    # Another name is written as always.
    zorv.Model.load("l.frm", values="l.val", bounds="l.bou", log=files / "l.log")
    assert (files / "l.log").read_bytes() == LOG


def _load_with_faults(folder, fault_file, after, code):
    if not FAULTS.exists():
        pytest.skip(f"the fault injection library is not built at {FAULTS}")
    environment = dict(PACKAGE, LD_PRELOAD=str(FAULTS), ZORV_FAULT_FILE=fault_file,
                       ZORV_FAULT_AFTER=str(after))
    script = ("import errno, zorv\n"
              "try:\n"
              f"    {code}\n"
              "except OSError as error:\n"
              "    print(errno.errorcode[error.errno], error)\n")
    done = subprocess.run([sys.executable, "-c", script], cwd=folder, env=environment,
                          capture_output=True, timeout=120, check=False)
    assert done.returncode == 0, done.stderr
    return done.stdout.decode().strip()


# A full disk at once or part way leaves the old log byte for byte, and no temporary file.
@pytest.mark.parametrize("after", [0, 8])
def test_a_log_that_does_not_fit_leaves_the_old_one(files, after):
    (files / "l.log").write_bytes(OLD_LOG)
    said = _load_with_faults(files, ".l.log.*", after, "zorv.Model.load('l.frm', log='l.log')")
    assert said == "ENOSPC [Errno 28] No space left on device: 'l.log'"
    assert (files / "l.log").read_bytes() == OLD_LOG
    assert [p.name for p in files.iterdir() if p.name.startswith(".")] == []


# The formula file fails to read at its start or part way: the log of part of a file is not
# that file's, so the old one stays.
@pytest.mark.parametrize("after", [0, 5, 20])
def test_a_formula_file_that_fails_to_read_leaves_the_old_log(files, after):
    (files / "l.log").write_bytes(OLD_LOG)
    said = _load_with_faults(files, "l.frm", after, "zorv.Model.load('l.frm', log='l.log')")
    assert said == "EIO [Errno 5] Input/output error: 'l.frm'"
    assert (files / "l.log").read_bytes() == OLD_LOG
    assert [p.name for p in files.iterdir() if p.name.startswith(".")] == []


@pytest.mark.parametrize("failing", ["l.val", "l.bou"])
def test_a_values_or_bounds_file_that_fails_to_read_is_an_os_error(files, failing):
    said = _load_with_faults(files, failing, 4,
                             "zorv.Model.load('l.frm', values='l.val', bounds='l.bou')")
    assert said == f"EIO [Errno 5] Input/output error: '{failing}'"


def test_a_line_of_200_mb_is_read_in_bounded_memory(tmp_path):
    line = b"dX/dt= X;" + b" " * (200 << 20)
    (tmp_path / "long.frm").write_bytes(line + b"\n")
    script = ("import resource, warnings, zorv\n"
              "warnings.simplefilter('ignore')\n"
              "before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
              "m = zorv.Model.load('long.frm')\n"
              "after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
              "print(after - before)\n")
    done = subprocess.run([sys.executable, "-c", script], cwd=tmp_path, env=PACKAGE,
                          capture_output=True, timeout=120, check=False)
    assert done.returncode == 0, done.stderr
    grown = int(done.stdout.split()[0])
    assert grown < 100 * 1024  # kilobytes, as ru_maxrss counts
    # The model is the one of the text as the reader reads it: the line cut after 255
    # characters (one more is kept, so that the cut still shows).
    with pytest.warns(zorv.FormulaWarning, match="longer than 255 characters"):
        model = zorv.Model.load(tmp_path / "long.frm")
    with pytest.warns(zorv.FormulaWarning, match="longer than 255 characters"):
        cut = zorv.Model.from_text(line[:256] + b"\n")
    assert model.variables == cut.variables == ["X"]
    assert model.parse_log == cut.parse_log
    assert model.formula_text == cut.formula_text
    assert [f[:4] for f in model.findings] == [f[:4] for f in cut.findings]


# A source without end is no model file: the tools and the module stop at the same length of
# one line, with the same reason.
def test_a_source_without_end_fails_as_in_the_tools(tmp_path, batch):
    done = subprocess.run([sys.executable, "-c",
                           "import zorv\n"
                           "try:\n"
                           "    zorv.Model.load('/dev/zero')\n"
                           "except OSError as error:\n"
                           "    print(error)\n"],
                          env=PACKAGE, capture_output=True, timeout=60, check=False)
    assert done.stdout.decode() == "[Errno 27] File too large: '/dev/zero'\n"
    tool = batch(["/dev/zero"], tmp_path)
    assert (tool.returncode, tool.stderr) == (66, b"/dev/zero: File too large\n")
    assert errno.errorcode[27] == "EFBIG"
