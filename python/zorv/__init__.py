"""zorv: discrete dynamical systems from Python.

The simulator's own core behind a numpy interface: a model is read by the same formula,
initial values and bounds readers, and run by the same engine, so every value is the value
zorv-batch writes, bit for bit.

    import zorv
    m = zorv.Model.load("henon.frm", values=["henon.val"])
    run = m.run(steps=10_000)
    run.values          # float32 [states, variables]

zorv.dask spreads large sweeps over a Dask cluster.
"""

from ._analysis import (Attractor, Basins, Branch, Continuation, CycledOrbit, Curve,
                        EnsembleExponents, Exponents, OrbitDiagram, PeriodicPoint, SpecialPoint,
                        SweepValues, basins, continuation, continuation2, fixed, kaplan_yorke,
                        lyapunov, orbit, plane)
from ._errors import (BoundsWarning, ClusterError, ClusterTimeout, Error, Finding, FormulaError,
                      FormulaWarning, RefusedLine, RunError, ValuesError)
from ._model import Model
from ._run import Run

__all__ = ["Attractor", "Basins", "BoundsWarning", "Branch", "ClusterError", "ClusterTimeout",
           "Continuation", "CycledOrbit", "Curve", "EnsembleExponents", "Error", "Exponents",
           "Finding", "FormulaError", "FormulaWarning", "Model", "OrbitDiagram", "PeriodicPoint",
           "RefusedLine", "Run", "RunError", "SpecialPoint", "SweepValues", "ValuesError",
           "basins", "continuation", "continuation2", "fixed", "kaplan_yorke", "lyapunov",
           "orbit", "plane"]
