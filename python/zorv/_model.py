"""The model: formulas, initial values and bounds, read by the simulator's own readers."""

from __future__ import annotations

import math
import operator
import os
import warnings
from collections.abc import Mapping
from typing import Any, Iterable, List, Optional, Tuple, Union

import numpy as np

from . import _core
from ._errors import (BoundsWarning, Finding, FormulaWarning, RefusedLine, RunError, ValuesError,
                      formula_error, make_finding)
from ._run import Run

__all__ = ["Model"]

_ENCODING = "cp1251"  # every model file and the parse log are Windows-1251
_INT32 = (-2**31, 2**31 - 1)
_TIME_NAMES = ("T", "N")
_TOO_MANY_RESTRICTIONS = "Only the first 16000 restrictions are kept"

PathLike = Union[str, "os.PathLike[str]"]


def _encode(text: Union[str, bytes], what: str) -> bytes:
    if isinstance(text, bytes):
        return text
    if not isinstance(text, str):
        raise TypeError(f"{what} must be str or bytes, not {type(text).__name__}")
    try:
        return text.encode(_ENCODING)
    except UnicodeEncodeError as error:
        raise ValueError(f"{what} holds {text[error.start]!r}, which Windows-1251 cannot "
                         f"write") from None


def _file_name(path: PathLike) -> str:
    """The name of a file the native part opens, as Python's open() would take it."""
    if not isinstance(path, (str, os.PathLike)):
        raise TypeError(f"a file name must be str or os.PathLike, not {type(path).__name__}")
    name = os.fspath(path)
    return name if isinstance(name, str) else os.fsdecode(name)


def _check_log(log: PathLike, formulas: str, values: Any, bounds: Any) -> str:
    """The log's name, or ValueError when it is one of the files read: writing the log would
    destroy it. The same check as the tools' (the same device and inode, whatever the name)."""
    name = _file_name(log)
    inputs = [("the formula file", formulas)]
    for what, sources in (("the values file", values), ("the bounds file", bounds)):
        inputs += [(what, _file_name(source)) for source in Model._listed(sources)
                   if isinstance(source, (str, os.PathLike))]
    clash = _core.output_overwrites_input(inputs, [("log", name)])
    if clash is not None:
        raise ValueError(clash.decode("utf-8", "surrogateescape"))
    return name


def _whole_number(value: Any, what: str, low: int = _INT32[0], high: int = _INT32[1]) -> int:
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{what} must be a whole number, not bool")
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{what} must be a whole number, not {type(value).__name__}") from None
    if not low <= number <= high:
        raise ValueError(f"{what} must be from {low} to {high}, not {number}")
    return number


def _value_text(value: Any) -> Union[str, np.float32]:
    """The text of a value as a values file would hold it, or the single to store as it is.

    Numbers go through the values reader as their shortest text, as `--set NAME=VALUE` of
    zorv-batch does; a single is stored as it is, and so is an infinity or a NaN, which have
    no numeral.
    """
    if isinstance(value, np.float32):
        return value
    if isinstance(value, (bool, np.bool_)):
        raise TypeError("a value must be a number or its text, not bool")
    if isinstance(value, str):
        return value
    if isinstance(value, (int, np.integer)):
        return str(int(value))
    if isinstance(value, (float, np.floating)):
        number = float(value)
        return repr(number) if math.isfinite(number) else np.float32(number)
    raise TypeError(f"a value must be a number or its text, not {type(value).__name__}")


def _normal_name(name: Any) -> str:
    if not isinstance(name, str):
        raise TypeError(f"a name must be str, not {type(name).__name__}")
    normal = _core.normalize(name)
    if normal is None:
        raise KeyError(name)
    return normal



def _precision(precision: object) -> str:
    """The precision's name, checked for its type; the native part checks the name."""
    if not isinstance(precision, str):
        raise TypeError(f"precision must be str, not {type(precision).__name__}")
    return precision

class Model:
    """A model: a formula file read by the simulator's formula reader, its initial values and
    constants, its bounds and step limit.

    Make one with Model.load (files) or Model.from_text (texts). Values are singles:
    ``m["a"]`` gives a constant's value or a variable's initial value, ``m["a"] = 1.3`` sets
    it, and ``m["t"]`` is the step a run starts from. A model can be copied and pickled; it
    travels as its formula text and its values.
    """

    __slots__ = ("_core", "_source", "_log", "_findings")

    def __init__(self) -> None:
        raise TypeError("make a model with Model.load or Model.from_text")

    @classmethod
    def _make(cls, core: "_core.CoreModel", source: str, log: str,
              findings: List[Finding]) -> "Model":
        model = cls.__new__(cls)
        model._core = core
        model._source = source
        model._log = log
        model._findings = findings
        return model

    @classmethod
    def _parse(cls, text: bytes, source: str, log: Optional[PathLike],
               precision: str = "single") -> "Model":
        return cls._parsed(*_core.parse(text, _precision(precision)), source, log, stacklevel=4)

    @classmethod
    def _parsed(cls, core: Optional["_core.CoreModel"], log_bytes: bytes, found: list,
                source: str, log: Optional[PathLike], stacklevel: int) -> "Model":
        if log is not None:
            # Whole or not at all: a full disk leaves the old log as it was.
            _core.write_whole(_file_name(log), log_bytes)
        log_text = log_bytes.decode(_ENCODING, "replace")
        findings = [make_finding(*entry) for entry in found]
        if core is None:
            raise formula_error(log_text, findings, source)
        for finding in findings:
            if finding.kind == "warning":
                warnings.warn(FormulaWarning(f"{source}:{finding.line}: {finding.text}"),
                              stacklevel=stacklevel)
        return cls._make(core, source, log_text, findings)

    @classmethod
    def load(cls, formulas: PathLike, values: Any = None, bounds: Any = None, *,
             log: Optional[PathLike] = None, precision: str = "single") -> "Model":
        """Reads a formula file, then every initial values file, then every bounds file.

        formulas: the formula file's name.
        values: an initial values file's name, a mapping of names to values, or a list of
            them, read in order into one record as loading several files does.
        bounds: a bounds file's name or a list of them, read in order.
        log: where to write the parse log (it is always kept as .parse_log); it replaces the
            file whole once the formula file has been read, and must not be one of the files
            read.
        precision: "single" (the default) or "double": the arithmetic of every step, kept
            by copies and pickles; a double-precision model gives float64 arrays.

        The files are read as the tools read them: a line longer than 255 characters costs no
        more than its first characters, and a line of more than 2**30 characters (a source
        without end, such as /dev/zero) fails the read with EFBIG.

        Raises FormulaError when the formula file has errors, ValuesError when a values line
        is refused or, with values given, a value is still missing; OSError when a file
        cannot be read or the log cannot be written (the old log is then left as it was);
        ValueError when the log is one of the files read (nothing is written then).
        """
        name = _file_name(formulas)
        if log is not None:
            _check_log(log, name, values, bounds)
        model = cls._parsed(*_core.parse_file(name, _precision(precision)), name, log,
                            stacklevel=3)
        model._read_sources(values, True, bounds)
        return model

    @classmethod
    def from_text(cls, formulas: Union[str, bytes], values: Any = None, bounds: Any = None,
                  *, log: Optional[PathLike] = None, precision: str = "single") -> "Model":
        """As load, with the texts of the files instead of their names.

        values: the text of an initial values file, a mapping of names to values, or a list
            of them, read in order.
        bounds: the text of a bounds file, or a list of them.
        str is encoded as Windows-1251, as the files are; bytes are taken as they are.
        """
        model = cls._parse(_encode(formulas, "the formula text"), "<text>", log, precision)
        model._read_sources(values, False, bounds)
        return model

    def _read_sources(self, values: Any, files: bool, bounds: Any) -> None:
        """Reads values and bounds: files by their names, or else their texts."""
        sources = self._listed(values)
        refused: List[RefusedLine] = []
        for source in sources:
            if isinstance(source, Mapping):
                refused += self._read_mapping(source)
            elif files:
                refused += self._refused_file(os.fspath(source), _file_name(source), self._core)
            else:
                refused += self._refused("<text>", _encode(source, "a values text"), self._core)
        for source in self._listed(bounds):
            if files:
                self._read_bounds(os.fspath(source), None, stacklevel=4, name=_file_name(source))
            else:
                self._read_bounds("<text>", _encode(source, "a bounds text"), stacklevel=4)
        missing = self._core.missing() if sources else []
        if refused or missing:
            raise _values_error(refused, missing)

    @staticmethod
    def _listed(sources: Any) -> list:
        if sources is None:
            return []
        if isinstance(sources, (str, bytes, os.PathLike, Mapping)):
            return [sources]
        if isinstance(sources, (list, tuple)):
            return list(sources)
        raise TypeError(f"expected a file, a text, a mapping or a list of them, not "
                        f"{type(sources).__name__}")

    @classmethod
    def _refused(cls, source: str, text: bytes, core: "_core.CoreModel") -> List[RefusedLine]:
        """Reads a values file's text into core: every line it refused, with the reason."""
        return cls._refused_lines(source, core.read_values(text), text)

    @classmethod
    def _refused_file(cls, source: str, name: str, core: "_core.CoreModel") -> List[RefusedLine]:
        """The same for a values file, read by the native part; the text of a refused line
        longer than 255 characters is its start."""
        found, record = core.read_values_file(name)
        return cls._refused_lines(source, found, record)

    @classmethod
    def _refused_lines(cls, source: str, entries: list, text: bytes) -> List[RefusedLine]:
        found = [make_finding(*entry) for entry in entries]
        return [RefusedLine(source, f.line, cls._line_of(text, f.line), f.text)
                for f in found if f.kind == "error"]

    @staticmethod
    def _line_of(text: bytes, number: int) -> str:
        # The readers pass over a byte order mark at the start of a file.
        if text.startswith(b"\xef\xbb\xbf"):
            text = text[3:]
        lines = text.split(b"\n")
        line = lines[number - 1] if 0 < number <= len(lines) else b""
        return line.rstrip(b"\r").decode(_ENCODING, "replace")

    def _read_mapping(self, values: Mapping) -> List[RefusedLine]:
        refused = []
        for name, value in values.items():
            if not isinstance(name, str):
                raise TypeError(f"a name must be str, not {type(name).__name__}")
            why = self._store(name, _value_text(value))
            if why is not None:
                refused.append(RefusedLine("<mapping>", None, f"{name}={value!r}", why))
        return refused

    def _store(self, name: str, value: Union[str, np.float32]) -> Optional[str]:
        """Stores one value as a values line would; None, or why it was refused."""
        if isinstance(value, np.float32):
            normal = _core.normalize(name)
            index = self._core.find(normal) if normal is not None else 0
            if index != 0:
                self._core.set_value(index, float(value))
                return None
            # Refused as the values line of that name would be, with its reason.
            value = "0"
        why = self._core.refusal_of_values_line(_encode(f"{name}={value}", "a value"))
        return why.decode(_ENCODING, "replace") if why else None

    # Names and values.

    @property
    def variables(self) -> List[str]:
        """The state variables' names, in normal form, in index order."""
        return self._core.variables

    @property
    def constants(self) -> List[str]:
        """The named constants' names, in normal form, in index order."""
        return self._core.constants

    @property
    def missing(self) -> List[str]:
        """The names of every variable and constant still without a value."""
        return self._core.missing()

    @property
    def start_step(self) -> int:
        """The step a run starts from (a values file's "t = N"; 0 when not given)."""
        return self._core.start_step

    @start_step.setter
    def start_step(self, step: int) -> None:
        self["t"] = step

    def __contains__(self, name: object) -> bool:
        if not isinstance(name, str):
            return False
        normal = _core.normalize(name)
        return normal is not None and (normal in _TIME_NAMES or self._core.find(normal) != 0)

    def _index(self, name: Any) -> Tuple[str, int]:
        normal = _normal_name(name)
        index = 0 if normal in _TIME_NAMES else self._core.find(normal)
        if index == 0 and normal not in _TIME_NAMES:
            raise KeyError(name)
        return normal, index

    def __getitem__(self, name: str) -> Union[float, int]:
        """A constant's value or a variable's initial value (a single, as float); "t" or "n"
        the start step. KeyError for a name the model does not have, ValuesError while the
        name has no value."""
        normal, index = self._index(name)
        if index == 0:
            return self._core.start_step
        value = self._core.value(index)
        if value is None:
            raise ValuesError(f"{normal} has no value yet", missing=[normal])
        return value

    def __setitem__(self, name: str, value: Any) -> None:
        """Sets a constant's value or a variable's initial value, as a values line
        "NAME=VALUE" would (a number's shortest text read as a single; an np.float32, an
        infinity or a NaN stored as it is); "t" or "n" sets the start step."""
        normal, index = self._index(name)
        if index == 0:
            step = _whole_number(value, "the start step")
            self._core.read_values_line(f"T={step}".encode())
            return
        text = _value_text(value)
        if self._store(normal, text) is not None:
            raise ValueError(f"{text!r} is not a number the values file can hold")

    # Bounds.

    def load_bounds(self, bounds: Union[PathLike, List[PathLike]]) -> None:
        """Reads bounds files in order, as "Load bounds" does: a file with at least one bound
        replaces the bounds before; the last step-limit line wins."""
        for source in self._listed(bounds):
            self._read_bounds(os.fspath(source), None, stacklevel=3, name=_file_name(source))

    def _read_bounds(self, source: str, text: Optional[bytes], stacklevel: int,
                     name: Optional[str] = None) -> None:
        """Reads a bounds text, or without one the bounds file of that name."""
        if text is None:
            dropped, found = self._core.read_bounds_file(name)
        else:
            dropped, found = self._core.read_bounds(text)
        for entry in found:
            warned = make_finding(*entry)
            warnings.warn(BoundsWarning(f"{source}:{warned.line}: {warned.text}"),
                          stacklevel=stacklevel + 1)
        if dropped > 0:
            warnings.warn(BoundsWarning(_TOO_MANY_RESTRICTIONS), stacklevel=stacklevel + 1)

    def load_values(self, values: Any) -> None:
        """Reads initial values files (names, mappings or a list of them) in order, adding to
        what the model has. Raises ValuesError, and leaves the model as it was, when a line is
        refused."""
        trial = self.copy()
        refused: List[RefusedLine] = []
        for source in self._listed(values):
            if isinstance(source, Mapping):
                refused += trial._read_mapping(source)
                continue
            refused += self._refused_file(os.fspath(source), _file_name(source), trial._core)
        if refused:
            raise _values_error(refused, [])
        self._core = trial._core

    @property
    def restrictions(self) -> List[str]:
        """The bounds, each as the values window shows it ("0<=X<=1000")."""
        return self._core.restrictions()

    @property
    def step_limit(self) -> Optional[int]:
        """The step limit, or None when none is set."""
        return self._core.step_limit()

    # The model as text.

    @property
    def parse_log(self) -> str:
        """The parse log of the formula file, decoded."""
        return self._log

    @property
    def findings(self) -> List[Finding]:
        """What the formula reader found besides the model: warnings about legal formulas
        that are likely not meant, each a Finding(kind, line, column, text, log_text)."""
        return list(self._findings)

    @property
    def formula_text(self) -> str:
        """The formula file's text, decoded."""
        return self._core.formula_text.decode(_ENCODING, "replace")

    @property
    def source(self) -> str:
        """The formula file's name, or "<text>"."""
        return self._source

    @property
    def engine(self) -> str:
        """The engine that makes the steps: "reference" (each formula's items reduced one by
        one), "compiled" (a program made once from the formulas) or "jit" (native code, where
        this build has it; otherwise the compiled program runs). Every engine gives the same
        bits; the fastest available is the default."""
        return self._core.engine

    @engine.setter
    def engine(self, name: str) -> None:
        if not isinstance(name, str):
            raise TypeError(f"engine must be str, not {type(name).__name__}")
        self._core.engine = name

    @property
    def precision(self) -> str:
        """The arithmetic of the steps, "single" or "double", as the model was loaded."""
        return self._core.precision

    def listing(self) -> str:
        """The compiled model as `zorv-batch --print-model` prints it."""
        return self._core.listing()

    # Runs.

    def run(self, steps: Optional[int] = None, calls: Optional[int] = None,
            on_undefined: str = "yes") -> Run:
        """Runs the model from its initial state, as "(Re)start run" does, with zorv-batch's
        limits.

        steps: stop after the first engine call that leaves the step this many steps past
            the start.
        calls: make at most this many engine calls (of up to ten steps each); default 100,
            or as many as the steps can take when steps is given.
        on_undefined: "yes" goes on when a variable becomes undefined, "no" pauses the run.

        The model itself is not changed: the run is made on a copy, without the interpreter
        lock. Raises ValuesError when values are missing, RunError when a bound or the step
        limit already holds, MemoryError ("not enough memory for the run's states") when the
        states do not fit in memory.
        """
        if steps is not None:
            steps = _whole_number(steps, "steps", 1)
        if calls is not None:
            calls = _whole_number(calls, "calls", 1)
        else:
            calls = steps if steps is not None else 100
        if on_undefined not in ("yes", "no"):
            if not isinstance(on_undefined, str):
                raise TypeError(f"on_undefined must be 'yes' or 'no', not "
                                f"{type(on_undefined).__name__}")
            raise ValueError(f"on_undefined must be 'yes' or 'no', not {on_undefined!r}")
        self.check_runnable()
        result = self._core.run(calls, steps, on_undefined == "yes")
        if isinstance(result, str):
            raise RunError(result)
        return Run(variables=self.variables, **result)

    def check_runnable(self) -> None:
        """Raises ValuesError naming the missing values while any is missing."""
        missing = self._core.missing()
        if missing:
            raise _values_error([], missing)

    # Copies.

    def copy(self) -> "Model":
        """An independent model with the same formulas and values."""
        return Model._make(self._core.copy(), self._source, self._log, self._findings)

    def __copy__(self) -> "Model":
        return self.copy()

    def __deepcopy__(self, memo: dict) -> "Model":
        return self.copy()

    def __reduce__(self) -> Tuple[Any, ...]:
        return (_restore, (self._core.formula_text, self._core.values_state(), self._source,
                           self._core.engine, self._core.precision))

    def __repr__(self) -> str:
        names = ", ".join(self.variables[:8]) + (", ..." if len(self.variables) > 8 else "")
        consts = ", ".join(self.constants[:8]) + (", ..." if len(self.constants) > 8 else "")
        missing = f", {len(self.missing)} values missing" if self.missing else ""
        return (f"<zorv.Model {self._source}: variables {names}"
                f"{'; constants ' + consts if consts else ''}{missing}>")


def _restore(text: bytes, values: tuple, source: str, engine: Optional[str] = None,
             precision: str = "single") -> Model:
    """A model from its formula text and values, as pickling sends it."""
    model = Model._parse(text, source, None, precision)
    if not model._core.set_values_state(values):
        raise ValueError("the values do not fit the formulas")
    if engine is not None:
        model._core.engine = engine
    return model


def _values_error(refused: Iterable[RefusedLine], missing: List[str]) -> ValuesError:
    refused = list(refused)
    parts = []
    if refused:
        lines = "; ".join((f"{r.source}:{r.line}: {r.text!r}" if r.line is not None
                           else f"{r.source}: {r.text}") + (f" ({r.reason})" if r.reason else "")
                          for r in refused)
        parts.append(f"Error while loading initial values: refused {lines}")
    if missing:
        parts.append("Not all initial values are defined: missing " + ", ".join(missing))
    return ValuesError(". ".join(parts), missing=missing, refused=refused)
