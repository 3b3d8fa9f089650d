"""Errors: formula files with errors, refused and missing values, runs that cannot start, bad
arguments. Every one is an exception with a message; none reaches the interpreter."""

import numpy as np
import pytest

import zorv
from conftest import EXAMPLES

FORMULA_ERRORS = [
    # text, line, column, English reading
    ("dX/dt= a*X + ;\ndY/dt= b*Y;\n", 1, 14,
     "a term is expected: the expression ends with an operator or a sign"),
    ("dX/dt= 1;\n\n   dY/dt= (X;\n", 3, 13, 'closing brackets are missing before the ";"'),
    ("dX/dt =1;\n", 1, 5, 'the time variable must be named t or n, with no blank before the "="'),
    ("X/dt=1;\n", 1, 1, "the formula does not begin with dX/dt=, where X is a name"),
    ("dX/dt= 1;\ndx/dt= 2;\n", 2, 1, "a second formula for the variable X"),
    ("dX/dt= 2 3;\n", 1, 10, "an operator is expected between two terms"),
    ("dX/dt= Sin X;\n", 1, 12, "a function name must be followed by its argument in brackets"),
    ("", 1, None, "not a single formula was read"),
]


@pytest.mark.parametrize("text, line, column, reading", FORMULA_ERRORS)
def test_a_formula_error_tells_where_and_what_in_english(text, line, column, reading, batch,
                                                         tmp_path):
    (tmp_path / "bad.frm").write_text(text)
    assert batch(["--log", tmp_path / "batch.log", tmp_path / "bad.frm"], tmp_path).returncode == 1
    with pytest.raises(zorv.FormulaError) as caught:
        zorv.Model.load(tmp_path / "bad.frm")
    error = caught.value
    assert (error.line, error.column, error.reading) == (line, column, reading)
    assert error.log == (tmp_path / "batch.log").read_bytes().decode("cp1251")
    assert error.text in error.log
    where = f"{tmp_path / 'bad.frm'}:{line}" + (f":{column}: " if column else ": ")
    assert str(error) == f"{where}{reading} (parse log: {error.text})"
    assert isinstance(error, zorv.Error)


def test_a_formula_error_can_leave_its_log_in_a_file(tmp_path):
    with pytest.raises(zorv.FormulaError) as caught:
        zorv.Model.from_text("dX/dt= ;", log=tmp_path / "parse.log")
    assert (tmp_path / "parse.log").read_bytes().decode("cp1251") == caught.value.log
    assert caught.value.log.startswith("1: dX/dt= ;\n")


def test_missing_values_are_named():
    with pytest.raises(zorv.ValuesError) as caught:
        zorv.Model.from_text("dX/dt= a*X + b*Y;\ndY/dt= X;", values={"X": 1, "b": 2})
    assert caught.value.missing == ["Y", "A"]
    assert str(caught.value) == "Not all initial values are defined: missing Y, A"


def test_refused_values_lines_are_named_with_their_numbers(tmp_path):
    (tmp_path / "bad.val").write_text("X = 0\nY = 1 2\n\nQ = 1\na = 1.4\nb = 0.3\n")
    with pytest.raises(zorv.ValuesError) as caught:
        zorv.Model.load(EXAMPLES / "henon.frm", values=tmp_path / "bad.val")
    name = str(tmp_path / "bad.val")
    after = "something after the number: '2'"
    unknown = "unknown name 'Q': the model has no variable or constant of that name"
    assert caught.value.refused == [zorv.RefusedLine(name, 2, "Y = 1 2", after),
                                    zorv.RefusedLine(name, 4, "Q = 1", unknown)]
    assert caught.value.missing == ["Y"]
    assert str(caught.value) == (f"Error while loading initial values: refused {name}:2: "
                                 f"'Y = 1 2' ({after}); {name}:4: 'Q = 1' ({unknown}). Not all "
                                 f"initial values are defined: missing Y")


def test_refused_entries_of_a_mapping_say_why():
    with pytest.raises(zorv.ValuesError) as caught:
        zorv.Model.from_text("dX/dt= a*X;",
                             values={"X": 1, "a": 2, "q": 3, "t": 5.5, "b": np.float32(1)})
    assert [(r.text, r.reason) for r in caught.value.refused] == [
        ("q=3", "unknown name 'Q': the model has no variable or constant of that name"),
        ("t=5.5", "the step must be a whole number, not '5.5'"),
        ("b=1.0", "unknown name 'B': the model has no variable or constant of that name")]


def test_a_refused_line_is_shown_as_the_file_holds_it():
    with pytest.raises(zorv.ValuesError) as caught:
        zorv.Model.from_text("dX/dt= X;", values=b"\xef\xbb\xbfX = \x98\n")
    assert [(r.line, r.text) for r in caught.value.refused] == [(1, "X = \ufffd")]


def test_a_run_without_every_value_names_the_missing_ones():
    model = zorv.Model.from_text("dX/dt= a*X;")
    model["x"] = 1
    with pytest.raises(zorv.ValuesError) as caught:
        model.run()
    assert caught.value.missing == ["A"]


def test_a_run_whose_bound_already_fails_cannot_start():
    model = zorv.Model.from_text("dX/dt= X+1;", values="X = 5", bounds="X <= 3")
    with pytest.raises(zorv.RunError) as caught:
        model.run()
    assert str(caught.value) == "One of the exit conditions is reached: X<=  3.000000 no more keeps"


@pytest.mark.parametrize("arguments, error", [
    ({"steps": 0}, ValueError),
    ({"calls": -1}, ValueError),
    ({"calls": 2**31}, ValueError),
    ({"steps": 1.5}, TypeError),
    ({"steps": "10"}, TypeError),
    ({"calls": True}, TypeError),
    ({"on_undefined": "maybe"}, ValueError),
    ({"on_undefined": 1}, TypeError),
])
def test_bad_run_arguments_are_refused(arguments, error):
    model = zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")
    with pytest.raises(error):
        model.run(**arguments)


def test_numpy_whole_numbers_are_whole_numbers():
    model = zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")
    assert len(model.run(calls=np.int64(2))) == 21


@pytest.mark.parametrize("call, error", [
    (lambda: zorv.Model(), TypeError),
    (lambda: zorv.Model.load(123), TypeError),
    (lambda: zorv.Model.load(EXAMPLES / "absent.frm"), FileNotFoundError),
    (lambda: zorv.Model.load(EXAMPLES), IsADirectoryError),
    (lambda: zorv.Model.from_text(None), TypeError),
    (lambda: zorv.Model.from_text("dX/dt= 1;\n# \u2603"), ValueError),
    (lambda: zorv.Model.from_text("dX/dt= 1;", values=5), TypeError),
    (lambda: zorv.Model.from_text("dX/dt= 1;", values={1: 2}), TypeError),
    (lambda: zorv.Model.from_text("dX/dt= 1;", values={"X": object()}), TypeError),
])
def test_bad_arguments_raise_type_and_value_errors(call, error):
    with pytest.raises(error):
        call()


@pytest.mark.parametrize("text", [
    b"\x00\xff\r\r\n;;;", b"dX/dt=" + b"(" * 5000 + b";", b"dX/dt=" + b"1+" * 3000 + b"1;",
    b"d" + b"x" * 300 + b"/dt=1;", bytes(range(256)),
])
def test_hostile_formula_files_give_errors_not_crashes(text):
    try:
        zorv.Model.from_text(text)
    except zorv.FormulaError as error:
        assert error.log


@pytest.mark.parametrize("text", [bytes(range(256)), b"\xff=\x98\n\x98<1\nX=\xc0\n" * 50])
def test_hostile_values_and_bounds_give_errors_and_warnings_not_crashes(text, recwarn):
    with pytest.raises(zorv.ValuesError):
        zorv.Model.from_text("dX/dt= X;", values=text)
    model = zorv.Model.from_text("dX/dt= X;", values="X = 1", bounds=text)
    assert model["x"] == 1.0


def test_the_native_part_refuses_indexes_beyond_the_model():
    model = zorv.Model.from_text("dX/dt= a*X;", values="X = 1\na = 2")
    for index in (2, -2, 32767, -32768):
        with pytest.raises(IndexError):
            model._core.value(index)
        with pytest.raises(IndexError):
            model._core.set_value(index, 1e30)
    assert (model._core.value(1), model._core.value(-1)) == (1.0, 2.0)
