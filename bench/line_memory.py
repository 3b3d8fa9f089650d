#!/usr/bin/python3
"""Peak memory of zorv-batch reading a model file with one 200 MB line.

A line is cut to its first 255 characters, and the rest of it is passed over as it is read,
so reading costs no more memory for a long line than for a short one. Each of the three files
gets one line of 200 MB in turn (a formula, a value and a bound, followed by blanks, so that
the model still loads and runs), and once more the values file with a value missing, whose
names are told at the file's last line; the figure is the peak resident set size of
zorv-batch.

Usage: bench/line_memory.py [ZORV_BATCH] [LIMIT_MB]   (default build/src/zorv-batch, 32)
"""

import os
import resource
import subprocess
import sys
import tempfile

LINE_BYTES = 200 * 1024 * 1024
CHUNK = b" " * (1024 * 1024)


def write_long_line(path, start):
    with open(path, "wb") as f:
        f.write(start)
        for _ in range(LINE_BYTES // len(CHUNK)):
            f.write(CHUNK)
        f.write(b"\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    batch = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                            os.path.join(here, "..", "build", "src", "zorv-batch"))
    limit = float(sys.argv[2]) if len(sys.argv) > 2 else 32.0
    short = {"m.frm": b"dX/dt= X + 1;\n", "m.val": b"X = 0\n", "m.bou": b"X < 1000000\n"}
    missing = dict(short, **{"m.frm": b"dX/dt= X + 1;\ndY/dt= Y;\n"})
    cases = [("no long line", None, short)]
    cases += [(f"one 200 MB line in {name}", name, short) for name in short]
    cases += [("the same, a value missing", "m.val", missing)]
    worst = 0.0
    for what, long_file, files in cases:
        with tempfile.TemporaryDirectory() as d:
            for name, text in files.items():
                path = os.path.join(d, name)
                if name == long_file:
                    write_long_line(path, text.rstrip(b"\n"))
                else:
                    with open(path, "wb") as f:
                        f.write(text)
            # Each file in a child of its own, so that the peak is that file's alone.
            probe = [sys.executable, "-c",
                     "import resource, subprocess, sys; "
                     "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, "
                     "stderr=subprocess.DEVNULL); "
                     "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)",
                     batch, "--values", "m.val", "--bounds", "m.bou", "--calls", "10", "m.frm"]
            done = subprocess.run(probe, cwd=d, capture_output=True, check=True)
            mb = int(done.stdout) / 1024.0
            print(f"{what:32} peak resident set {mb:6.1f} MB")
            if long_file is not None:
                worst = max(worst, mb)
    print(f"worst {worst:.1f} MB, limit {limit:.0f} MB: {'ok' if worst < limit else 'OVER'}")
    return 0 if worst < limit else 1


if __name__ == "__main__":
    sys.exit(main())
