"""Loading: the same model as zorv-batch builds, names and values by name."""

import pickle

import numpy as np
import pytest

import zorv
from conftest import EXAMPLES

EXAMPLE_MODELS = ["predprey", "logistic", "henon", "undefined", "counter"]


@pytest.mark.parametrize("name", EXAMPLE_MODELS)
def test_load_and_from_text_give_the_model_zorv_batch_prints(name, batch, tmp_path):
    formulas = EXAMPLES / f"{name}.frm"
    printed = batch(["--print-model", "--log", tmp_path / "parse.log", formulas], tmp_path)
    assert printed.returncode == 0
    expected = printed.stdout.decode()
    assert zorv.Model.load(formulas).listing() == expected
    assert zorv.Model.from_text(formulas.read_bytes()).listing() == expected
    assert zorv.Model.from_text(formulas.read_text("cp1251")).listing() == expected


def test_the_parse_log_is_the_one_zorv_batch_writes(batch, tmp_path):
    formulas = EXAMPLES / "predprey.frm"
    batch(["--log", tmp_path / "batch.log", formulas], tmp_path)
    model = zorv.Model.load(formulas, log=tmp_path / "module.log")
    assert (tmp_path / "module.log").read_bytes() == (tmp_path / "batch.log").read_bytes()
    assert model.parse_log == (tmp_path / "batch.log").read_bytes().decode("cp1251")


def test_names_are_in_index_order_in_normal_form():
    model = zorv.Model.from_text("dx/dt= a*y;\ndY/dt= BETA*x;\n")
    assert model.variables == ["X", "Y"]
    assert model.constants == ["A", "Beta"]


def test_values_by_name_are_singles_in_any_case():
    model = zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")
    assert model["a"] == float(np.float32(1.4))
    assert model["A"] == model["a"]
    model["a"] = 1.3
    assert model["a"] == float(np.float32(1.3))
    model["x"] = np.float32(0.25)
    assert model["X"] == 0.25
    model["y"] = "-1.5e-2"
    assert model["Y"] == float(np.float32(-0.015))
    model["b"] = float("inf")
    assert model["b"] == float("inf")
    model["t"] = 100
    assert model["n"] == 100 and model.start_step == 100
    assert "x" in model and "t" in model and "q" not in model


@pytest.mark.parametrize("name, value, error", [
    ("Q", 1.0, KeyError),         # no such variable or constant
    ("1x", 1.0, KeyError),        # no identifier
    (3, 1.0, TypeError),
    ("a", True, TypeError),
    ("a", None, TypeError),
    ("a", [1.0], TypeError),
    ("a", "1 2", ValueError),     # the values reader refuses it
    ("t", 10.5, TypeError),       # the start step is a whole number
    ("t", 2**31, ValueError),
])
def test_setting_a_value_wrongly_is_refused_and_changes_nothing(name, value, error):
    model = zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")
    before = pickle.dumps(model)
    with pytest.raises(error):
        model[name] = value
    assert pickle.dumps(model) == before


@pytest.mark.parametrize("length, accepted", [(254, True), (255, True), (256, False),
                                              (300, False)])
def test_a_long_value_text_is_cut_as_the_line_of_a_values_file_is(length, accepted):
    # The line "X=<blanks>7" holds `length` characters; past 255 the 7 is cut off.
    text = " " * (length - 3) + "7"
    formulas = (EXAMPLES / "henon.frm").read_text()
    others = "Y = 0\na = 1.4\nb = 0.3\n"
    outcomes = []
    for values in (others + f"X={text}\n", [others, {"X": text}]):
        try:
            outcomes.append(zorv.Model.from_text(formulas, values=values)["X"])
        except zorv.ValuesError as error:
            outcomes.append(error.refused[0].reason)
    model = zorv.Model.from_text(formulas, values=others + "X = 0\n")
    try:
        model["X"] = text
        outcomes.append(model["X"])
    except ValueError:
        outcomes.append(model["X"])
    if accepted:
        assert outcomes == [7.0, 7.0, 7.0]
    else:
        assert outcomes == ["no value after the '='", "no value after the '='", 0.0]


def test_a_value_not_given_yet_is_a_values_error():
    model = zorv.Model.from_text("dX/dt= a*X;")
    with pytest.raises(zorv.ValuesError) as caught:
        model["a"]
    assert caught.value.missing == ["A"]
    assert model.missing == ["X", "A"]


def test_values_from_a_mapping_are_read_as_values_lines():
    mapped = zorv.Model.from_text((EXAMPLES / "henon.frm").read_text(),
                                  values={"X": 0, "y": 0, "a": 1.4, "b": "0.3"})
    filed = zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")
    assert np.array_equal(mapped.run().values, filed.run().values)


def test_values_files_add_to_each_other_in_order(tmp_path):
    (tmp_path / "first.val").write_text("X = 0\nY = 0\na = 1.2\nb = 0.3\n")
    (tmp_path / "second.val").write_text("a = 1.4\nt = 7\n")
    model = zorv.Model.load(EXAMPLES / "henon.frm",
                            values=[tmp_path / "first.val", tmp_path / "second.val"])
    assert model["a"] == float(np.float32(1.4)) and model["t"] == 7
    assert model.run(calls=1).t[0] == 7


def test_bounds_are_read_and_shown_as_the_values_window_shows_them():
    model = zorv.Model.load(EXAMPLES / "predprey.frm", values=EXAMPLES / "predprey.val",
                            bounds=EXAMPLES / "predprey.bou")
    assert model.step_limit == 500
    assert len(model.restrictions) == 2
    assert zorv.Model.load(EXAMPLES / "henon.frm").step_limit is None


def test_a_copy_and_a_pickled_model_are_independent_and_equal():
    model = zorv.Model.load(EXAMPLES / "predprey.frm", values=EXAMPLES / "predprey.val",
                            bounds=EXAMPLES / "predprey.bou")
    for other in (model.copy(), pickle.loads(pickle.dumps(model))):
        assert other.listing() == model.listing()
        assert other.restrictions == model.restrictions
        assert other.step_limit == model.step_limit
        assert np.array_equal(other.run().values, model.run().values)
        other["a"] = 2
        assert model["a"] != other["a"]


def test_load_values_refusing_a_line_leaves_the_model_as_it_was(tmp_path):
    model = zorv.Model.load(EXAMPLES / "henon.frm", values=EXAMPLES / "henon.val")
    (tmp_path / "bad.val").write_text("a = 1.2\nb = oops\n")
    with pytest.raises(zorv.ValuesError) as caught:
        model.load_values(tmp_path / "bad.val")
    assert caught.value.refused == [zorv.RefusedLine(str(tmp_path / "bad.val"), 2, "b = oops",
                                                     "'oops' is not a number")]
    assert model["a"] == float(np.float32(1.4))
    model.load_values({"a": 1.2})
    assert model["a"] == float(np.float32(1.2))


def test_repr_names_the_model():
    model = zorv.Model.load(EXAMPLES / "henon.frm")
    assert repr(model) == ("<zorv.Model " + str(EXAMPLES / "henon.frm") +
                           ": variables X, Y; constants A, B, 4 values missing>")


def test_a_values_file_may_begin_with_a_byte_order_mark(tmp_path):
    (tmp_path / "marked.val").write_bytes(b"\xef\xbb\xbfX = 0\nY = 0\na = 1.4\nb = 0.3\n")
    model = zorv.Model.load(EXAMPLES / "henon.frm", values=tmp_path / "marked.val")
    assert model["x"] == 0.0


def test_a_formula_likely_not_meant_gives_a_warning_and_a_finding():
    with pytest.warns(zorv.FormulaWarning):
        model = zorv.Model.from_text("dVelo/dt= Vel*2;\n")
    assert model.findings and all(f.kind == "warning" for f in model.findings)


def test_a_bounds_line_that_fits_no_form_is_ignored_with_a_warning():
    with pytest.warns(zorv.BoundsWarning, match=r"<text>:2: "):
        model = zorv.Model.from_text("dX/dt= X+1;", values="X = 0", bounds="X <= 5\nX => 3\n")
    assert model.restrictions == ["X<=  5.000000"]
