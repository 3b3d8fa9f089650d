#!/usr/bin/env python3
"""An installed zorv: it is imported from where it was installed, loads an example model and
runs it to the values zorv-batch writes.

    PYTHON scripts/check_python_package.py FOLDER

FOLDER is the venv or the install prefix the package must come from (not the build's own
python folder). Prints one line and exits with 0, or says what is wrong and exits with 1.
"""

import os
import sys

EXAMPLES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "examples")


def main(arguments):
    if len(arguments) != 1:
        print("usage: check_python_package.py FOLDER", file=sys.stderr)
        return 2
    folder = os.path.realpath(arguments[0])
    import numpy as np
    import zorv

    package = os.path.realpath(os.path.dirname(zorv.__file__))
    if not package.startswith(folder + os.sep):
        print(f"zorv was imported from {package}, not from {folder}", file=sys.stderr)
        return 1
    model = zorv.Model.load(os.path.join(EXAMPLES, "henon.frm"),
                            values=os.path.join(EXAMPLES, "henon.val"))
    run = model.run(steps=10)
    # The Henon map from (0, 0) at a = 1.4, b = 0.3: step 10 of zorv-batch's CSV.
    last = (run.t[-1], run.values[-1].tolist())
    expected = (10, [np.float32(-1.0461023), np.float32(0.3549413)])
    if last != expected:
        print(f"the Henon run ended at {last}, not at {expected}", file=sys.stderr)
        return 1
    print(f"zorv from {package}: the Henon run gives zorv-batch's values ({model.engine})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
