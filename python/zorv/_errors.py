"""The exceptions of zorv, and the reading of a parse log for its first error."""

from __future__ import annotations

import re
from typing import NamedTuple, Optional, Sequence

__all__ = ["Error", "FormulaError", "ValuesError", "RunError"]


class Error(Exception):
    """The base of every error zorv raises about a model."""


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
    """A line the initial values reader refused: where it came from and what it said."""

    source: str
    line: Optional[int]  # None for an entry of a mapping
    text: str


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


# The parse log's messages and their English readings. A message is matched by its text
# after "ОШИБКА" and its punctuation; the names some messages end with are kept.
_READINGS = (
    ("конец файла встречен раньше конца формулы", "the file ends before the formula's \";\""),
    ("в выражении", "error in the expression"),
    ("лишняя скобка", "a superfluous bracket"),
    ("ожидается знак операции", "an operator is expected"),
    ("некорректный идентификатор",
     "an incorrect identifier: a Latin letter first, then Latin letters and digits, "
     "11 characters at most"),
    ("ожидается левая скобка", "a left bracket is expected (a function's argument)"),
    ("недостает закрывающих скобок", "closing brackets are missing"),
    ("пустое (под)выражение", "an empty (sub)expression"),
    ("ожидается терм", "a term is expected: a number, a name, a function or a bracket"),
    ("слишком много операндов (более 100)", "too many operands (more than 100)"),
    ("слишком много знаков операций (более 100)", "too many operators (more than 100)"),
    ("слишком длинная формула (более 1000 элементов)",
     "the formula is too long (more than 1000 items)"),
    ("слишком глубокая вложенность скобок (более 100)",
     "brackets are nested too deeply (more than 100)"),
    ("слишком много идентификаторов (более 16000)", "too many identifiers (more than 16000)"),
    ("формула не начинается с dX/dt=, где X - идентификатор",
     "the formula does not begin with dX/dt=, X an identifier"),
    ("переменная времени должна иметь имя t либо n", "the time variable must be named t or n"),
    ("некорректное имя переменной",
     "an incorrect variable name: a Latin letter first, then Latin letters and digits, "
     "11 characters at most"),
    ("повторная формула для переменной ", "a second formula for the variable "),
    ("не прочитано ни одной формулы!", "no formula was read"),
)

_ECHO = re.compile(r"^(\d+): ")
_ERROR_WORD = "ОШИБКА"


def _reading(text: str) -> str:
    for russian, english in _READINGS:
        if text.startswith(russian):
            return english + text[len(russian):]
    return text


def _leading_blanks(formula_lines: Sequence[str], number: int) -> int:
    if not 1 <= number <= len(formula_lines):
        return 0
    line = formula_lines[number - 1]
    return len(line) - len(line.lstrip("".join(chr(c) for c in range(33))))


def formula_error(log: str, formulas: str, source: str) -> FormulaError:
    """The FormulaError of a decoded parse log, located at its first error.

    A marker stands three characters to the right of the position it marks in the trimmed
    line; the line is the last one echoed above the message.
    """
    # The reader ends a line at LF (or CR LF) only.
    lines = [line[:-1] if line.endswith("\r") else line for line in formulas.split("\n")]
    echoed: Optional[int] = None
    echo_text = ""
    for entry in log.split("\n"):
        match = _ECHO.match(entry)
        if match:
            echoed = int(match.group(1))
            echo_text = entry[match.end():]
            continue
        at = entry.find(_ERROR_WORD)
        if at < 0:
            continue
        text = entry[at + len(_ERROR_WORD):].lstrip(": ")
        reading = _reading(text)
        caret = entry.find("^")
        line: Optional[int] = echoed
        column: Optional[int]
        if text.startswith("не прочитано"):
            line = column = None
        elif caret < 0:
            column = len(echo_text) + 1  # the file ended inside the formula
        else:
            column = max(1, caret - 3)
        if line is not None and column is not None:
            column += _leading_blanks(lines, line)
            where = f"{source}:{line}:{column}"
        else:
            where = source
        message = f"{where}: {reading} (parse log: {text})"
        return FormulaError(message, log=log, source=source, line=line, column=column,
                            reading=reading, text=text)
    return FormulaError(f"{source}: the formula file has errors", log=log, source=source,
                        line=None, column=None, reading="", text="")


for _error in (Error, FormulaError, RefusedLine, ValuesError, RunError):
    _error.__module__ = "zorv"
