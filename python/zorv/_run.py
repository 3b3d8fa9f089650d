"""The result of a run."""

from __future__ import annotations

from typing import List

import numpy as np

__all__ = ["Run"]


class Run:
    """A run from the initial state, every state kept.

    Attributes:
        t: int64 [states], the step of each state; the state the run starts from first, then
            one per iteration of every engine call (the rows of zorv-batch's CSV).
        values: float32 [states, variables], the values; a field the CSV leaves empty
            (undefined) holds NaN.
        undefined: bool [states, variables], the fields the CSV leaves empty.
        status: "undefined" (every variable undefined), "exit condition" (a bound or the step
            limit) or "pause" (a limit reached, or on_undefined="no").
        message: the run dialog's closing message ("Pause in calculations", ...).
        questions: how often "One of the variables has become undefined. Continue the
            work?" was asked.
        variables: the variables' names, the columns of values.
    """

    __slots__ = ("t", "values", "undefined", "status", "message", "questions", "variables")

    def __init__(self, *, t: np.ndarray, values: np.ndarray, undefined: np.ndarray, status: str,
                 message: str, questions: int, variables: List[str]) -> None:
        self.t = t
        self.values = values
        self.undefined = undefined
        self.status = status
        self.message = message
        self.questions = questions
        self.variables = variables

    def __len__(self) -> int:
        return len(self.t)

    def __getitem__(self, name: str) -> np.ndarray:
        """The column of one variable (any case): values[:, i]."""
        wanted = name.capitalize() if isinstance(name, str) else name
        if wanted not in self.variables:
            raise KeyError(name)
        return self.values[:, self.variables.index(wanted)]

    def __repr__(self) -> str:
        last = f", last step {int(self.t[-1])}" if len(self.t) else ""
        return (f"<zorv.Run {len(self)} states of {', '.join(self.variables[:8])}"
                f"{', ...' if len(self.variables) > 8 else ''}{last}: {self.status}, "
                f"{self.message!r}>")
