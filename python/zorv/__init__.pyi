# Type hints of the zorv package: the public interface in one place.

import os
from typing import Any, List, Mapping, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

_Path = Union[str, os.PathLike[str]]
_Number = Union[int, float, np.floating[Any], np.integer[Any], str]
_ValuesSource = Union[_Path, Mapping[str, _Number]]
_ValuesText = Union[str, bytes, Mapping[str, _Number]]
_Vary = Tuple[str, float, float, int]
_Window = Tuple[int, int]

class Error(Exception): ...

class FormulaError(Error):
    log: str
    source: str
    line: Optional[int]
    column: Optional[int]
    reading: str
    text: str

class RefusedLine(NamedTuple):
    source: str
    line: Optional[int]
    text: str
    reason: str

class Finding(NamedTuple):
    kind: str
    line: int
    column: int
    text: str
    log_text: str

class FormulaWarning(UserWarning): ...
class BoundsWarning(UserWarning): ...

class ValuesError(Error):
    missing: List[str]
    refused: List[RefusedLine]

class RunError(Error): ...
class ClusterError(Error, RuntimeError): ...
class ClusterTimeout(ClusterError, TimeoutError): ...

class Run:
    t: npt.NDArray[np.int64]
    values: npt.NDArray[np.float32]
    undefined: npt.NDArray[np.bool_]
    status: str
    message: str
    questions: int
    variables: List[str]
    def __len__(self) -> int: ...
    def __getitem__(self, name: str) -> npt.NDArray[np.float32]: ...

class Model:
    @classmethod
    def load(cls, formulas: _Path,
             values: Union[_ValuesSource, Sequence[_ValuesSource], None] = ...,
             bounds: Union[_Path, Sequence[_Path], None] = ..., *,
             log: Optional[_Path] = ...) -> Model: ...
    @classmethod
    def from_text(cls, formulas: Union[str, bytes],
                  values: Union[_ValuesText, Sequence[_ValuesText], None] = ...,
                  bounds: Union[str, bytes, Sequence[Union[str, bytes]], None] = ..., *,
                  log: Optional[_Path] = ...) -> Model: ...
    @property
    def variables(self) -> List[str]: ...
    @property
    def constants(self) -> List[str]: ...
    @property
    def missing(self) -> List[str]: ...
    start_step: int
    @property
    def restrictions(self) -> List[str]: ...
    @property
    def step_limit(self) -> Optional[int]: ...
    @property
    def parse_log(self) -> str: ...
    @property
    def findings(self) -> List[Finding]: ...
    @property
    def formula_text(self) -> str: ...
    @property
    def source(self) -> str: ...
    def __contains__(self, name: object) -> bool: ...
    def __getitem__(self, name: str) -> Union[float, int]: ...
    def __setitem__(self, name: str, value: Union[_Number, np.float32]) -> None: ...
    def load_values(self, values: Union[_ValuesSource, Sequence[_ValuesSource]]) -> None: ...
    def load_bounds(self, bounds: Union[_Path, Sequence[_Path]]) -> None: ...
    engine: str
    def listing(self) -> str: ...
    def run(self, steps: Optional[int] = ..., calls: Optional[int] = ...,
            on_undefined: str = ...) -> Run: ...
    def check_runnable(self) -> None: ...
    def copy(self) -> Model: ...

class PeriodicPoint(NamedTuple):
    period: int
    point: npt.NDArray[np.float64]
    multipliers: npt.NDArray[np.complex128]
    stable: bool
    orbit: int
    @property
    def on_attractor(self) -> Optional[bool]: ...

class OrbitDiagram(NamedTuple):
    param: npt.NDArray[np.float64]
    value: npt.NDArray[np.float32]
    start: npt.NDArray[np.uint32]
    down: npt.NDArray[np.bool_]

class Attractor(NamedTuple):
    label: int
    period: int
    point: npt.NDArray[Union[np.float32, np.float64]]
    starts: int
    share: float

class Basins(NamedTuple):
    labels: npt.NDArray[np.int32]
    attractors: List[Attractor]
    escape: float
    undefined: float

class Exponents(np.ndarray):
    cycle_from: Optional[int]
    cycle_period: Optional[int]

class SweepValues(np.ndarray):
    cycle_from: npt.NDArray[np.int64]
    cycle_period: npt.NDArray[np.int64]

class CycledOrbit(tuple):
    cycle_from: npt.NDArray[np.int64]
    cycle_period: npt.NDArray[np.int64]

class EnsembleExponents(NamedTuple):
    means: npt.NDArray[np.float64]
    standard_errors: npt.NDArray[np.float64]
    kaplan_yorke: Optional[float]
    starts: int
    cycles: int

def orbit(model: Model, vary: _Vary, plot: Union[str, Sequence[str]], transient: int = ...,
          record: int = ..., *, starts: Optional[int] = ...,
          start_box: Optional[Tuple[float, float]] = ..., carry: Optional[str] = ...,
          window: Optional[_Window] = ..., threads: Optional[int] = ..., cycles: bool = ...
          ) -> Any: ...
def basins(model: Model, vary: Union[_Vary, Sequence[_Vary]], transient: int = ...,
           steps: int = ..., max_period: int = ..., tolerance: float = ..., cells: int = ..., *,
           threads: Optional[int] = ...) -> Basins: ...
def lyapunov(model: Model, steps: int = ..., transient: int = ..., spectrum: bool = ...,
             vary: Optional[_Vary] = ..., *, window: Optional[_Window] = ...,
             threads: Optional[int] = ..., exponents: Optional[int] = ...,
             ensemble: Optional[int] = ..., spread: Optional[float] = ...,
             cycles: bool = ...) -> Any: ...
def plane(model: Model, vary: Tuple[_Vary, _Vary], measure: str = ..., transient: int = ...,
          steps: int = ..., max_period: int = ..., tolerance: float = ..., *,
          window: Optional[Tuple[_Window, _Window]] = ...,
          threads: Optional[int] = ..., cycles: bool = ...) -> npt.NDArray[np.float64]: ...
def fixed(model: Model, max_period: int = ..., box: Optional[Tuple[float, float]] = ...,
          starts: Optional[int] = ..., *, threads: Optional[int] = ...,
          orbits: bool = ..., attractor: bool = ...) -> List[PeriodicPoint]: ...
def kaplan_yorke(exponents: Sequence[float]) -> float: ...

class Branch(NamedTuple):
    period: int
    from_flip: Optional[int]
    parameter: npt.NDArray[np.float64]
    state: npt.NDArray[np.float64]
    multipliers: npt.NDArray[np.complex128]
    stable: npt.NDArray[np.bool_]
    point: List[str]
    end: str

class SpecialPoint(NamedTuple):
    kind: str
    branch: int
    period: int
    parameter: float
    state: npt.NDArray[np.float64]
    multipliers: npt.NDArray[np.complex128]
    angle: Optional[float]

class Continuation(NamedTuple):
    branches: List[Branch]
    points: List[SpecialPoint]
    cascades: List[npt.NDArray[np.float64]]
    ratios: List[npt.NDArray[np.float64]]

def continuation(model: Model, vary: Tuple[str, float, float], period: int = ...,
                 switch_at_pd: bool = ..., start: Optional[Union[str, Mapping[str, float]]] = ...,
                 step: Optional[float] = ..., max_points: int = ...,
                 box: Optional[Tuple[float, float]] = ..., starts: int = ..., *,
                 threads: Optional[int] = ...) -> Continuation: ...

class Curve(NamedTuple):
    a: npt.NDArray[np.float64]
    b: npt.NDArray[np.float64]
    state: npt.NDArray[np.float64]
    multipliers: npt.NDArray[np.complex128]
    angle: Optional[npt.NDArray[np.float64]]
    end: str

def continuation2(model: Model,
                  vary: Tuple[Tuple[str, float, float], Tuple[str, float, float]],
                  point: str = ..., period: int = ..., step: Optional[float] = ...,
                  max_points: int = ..., box: Optional[Tuple[float, float]] = ...,
                  starts: int = ..., *, threads: Optional[int] = ...) -> Curve: ...
