"""The exceptions of zorv, and the reading of a parse log for its first error."""

from __future__ import annotations

from typing import NamedTuple, Optional, Sequence

__all__ = ["BoundsWarning", "ClusterError", "ClusterTimeout", "Error", "Finding", "FormulaError",
           "FormulaWarning", "RefusedLine", "RunError", "ValuesError"]


class Error(Exception):
    """The base of every error zorv raises about a model or a computation of its own."""


class FormulaError(Error):
    """The formula file has errors, and no model was built.

    Attributes:
        log: the parse log, decoded from Windows-1251: every line of the file echoed with
            its number, each message under the line it concerns.
        source: the file's name (or "<text>").
        line, column: where the first error is (1-based, in the file as written); None
            where the message concerns no line (no formula at all).
        reading: the first message in English.
        text: the first message as the log has it (Russian).
    """

    def __init__(self, message: str, *, log: str, source: str, line: Optional[int],
                 column: Optional[int], reading: str, text: str) -> None:
        super().__init__(message)
        self.log = log
        self.source = source
        self.line = line
        self.column = column
        self.reading = reading
        self.text = text


class RefusedLine(NamedTuple):
    """A line the initial values reader refused: where it came from, what it said and why."""

    source: str
    line: Optional[int]  # None for an entry of a mapping
    text: str
    reason: str = ""


class ValuesError(Error):
    """Initial values were refused, or values a run needs are missing.

    Attributes:
        missing: the names (normal form) of every variable and constant without a value.
        refused: the refused lines, each a RefusedLine(source, line, text).
    """

    def __init__(self, message: str, *, missing: Sequence[str] = (),
                 refused: Sequence[RefusedLine] = ()) -> None:
        super().__init__(message)
        self.missing = list(missing)
        self.refused = list(refused)


class RunError(Error):
    """The run cannot start: the message the simulator shows for it."""


class ClusterError(Error, RuntimeError):
    """A computation of zorv.dask did not complete: one of its tasks was cancelled (the cluster
    restarted, the client closed) or lost (the workers computing it died, more often than the
    scheduler allows). What was left of the computation is cancelled."""


class ClusterTimeout(ClusterError, TimeoutError):
    """A computation of zorv.dask was not done within its timeout; what was left of it is
    cancelled."""


class Finding(NamedTuple):
    """What a reader found: "error", "warning" or "note", where (1-based line and column of
    the file; 0 where none applies), in English, and the parse log's own text (or "")."""

    kind: str
    line: int
    column: int
    text: str
    log_text: str


def make_finding(kind: str, line: int, column: int, text: bytes, log_text: bytes) -> Finding:
    """A finding of the native part, whose texts come as bytes: English in UTF-8 that may
    quote a file's Windows-1251 bytes, and the parse log's text in UTF-8."""
    return Finding(kind, line, column, _decoded(text), _decoded(log_text))


def _decoded(text: bytes) -> str:
    try:
        return text.decode("utf-8")
    except UnicodeDecodeError:
        return text.decode("cp1251", "replace")


class FormulaWarning(UserWarning):
    """A legal formula that is likely not meant (the formula reader's warnings)."""


class BoundsWarning(UserWarning):
    """A bounds line that fits no form, and is ignored; or which of several step-limit lines
    is in force."""


def formula_error(log: str, findings: Sequence[Finding], source: str) -> FormulaError:
    """The FormulaError of a formula file's parse log, located at its first error."""
    first = next((f for f in findings if f.kind == "error"), None)
    if first is None:
        return FormulaError(f"{source}: the formula file has errors", log=log, source=source,
                            line=None, column=None, reading="", text="")
    line = first.line or None
    column = first.column or None
    where = source + (f":{line}" if line else "") + (f":{column}" if line and column else "")
    text = first.log_text.strip().lstrip("^").strip()
    message = f"{where}: {first.text}" + (f" (parse log: {text})" if text else "")
    return FormulaError(message, log=log, source=source, line=line, column=column,
                        reading=first.text, text=text)


for _error in (Error, FormulaError, RefusedLine, ValuesError, RunError, ClusterError,
               ClusterTimeout, Finding, FormulaWarning, BoundsWarning):
    _error.__module__ = "zorv"
