#!/usr/bin/env python3
"""One SHA-256 for each zorv-batch and zorv-explore command of the examples and the README.

Each command runs in a fresh directory holding a copy of examples/ (zorv-batch from inside
it, as the README does, zorv-explore from above it), with no standard input and a fixed
environment. Its digest covers the exit status, standard output, standard error and every
file it left in that directory (the CSV and PNG files, parse.log) with their names, so that
any changed byte of any output changes the digest.

    output_digests.py --batch EXE --explore EXE [--no-pictures]      prints the digests
    output_digests.py ... --check FILE                                compares with FILE
    output_digests.py ... --show NAME                                 the parts of one command

Commands that write a picture need a build with pictures; --no-pictures leaves them out,
and --check then passes over their lines of FILE. The README's long commands run here with
smaller counts, keeping every option; zorv-explore runs on four threads (its results never
depend on the count).
"""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

# The formula file with an error and a warning of the README's "When something goes wrong".
BAD_FRM = b"dX/dt= a*X + ;\ndY/dt= 4^0.5*Y;\n"

EXAMPLES = {
    "predprey": ("predprey.val", "predprey.bou"),
    "logistic": ("logistic.val", None),
    "henon": ("henon.val", None),
    "undefined": ("undefined.val", None),
    "counter": ("counter.val", "counter.bou"),
}


class Command:
    def __init__(self, name, tool, args, picture=False, files=None):
        self.name = name
        self.tool = tool  # "batch" or "explore"
        self.args = args
        self.picture = picture
        self.files = files or {}


def batch(name, *args, picture=False, files=None):
    return Command("batch/" + name, "batch", list(args), picture, files)


def explore(name, *args, picture=False):
    return Command("explore/" + name, "explore", list(args) + ["--threads", "4"], picture)


def commands():
    out = []
    # zorv-batch as the README shows it (run from examples/).
    out += [
        batch("help", "--help"),
        batch("readme-predprey", "--values", "predprey.val", "--bounds", "predprey.bou",
              "--values-window", "predprey.frm"),
        batch("readme-logistic-csv", "--values", "logistic.val", "--calls", "10", "--csv", "-",
              "logistic.frm"),
        batch("readme-option-after-equals", "--values", "logistic.val", "--calls=5", "--csv", "-",
              "logistic.frm"),
        batch("readme-print-model", "--print-model", "predprey.frm"),
        batch("readme-set", "--values", "logistic.val", "--set", "r=3.2", "--steps", "20",
              "--csv", "-", "logistic.frm"),
        batch("readme-diagnostics", "bad.frm", files={"bad.frm": BAD_FRM}),
        batch("readme-diagnostics-quiet", "--quiet-diagnostics", "bad.frm",
              files={"bad.frm": BAD_FRM}),
        batch("readme-output-is-input", "--log", "predprey.frm", "predprey.frm"),
        batch("readme-two-outputs-one-file", "--values", "predprey.val", "--csv", "parse.log",
              "predprey.frm"),
        batch("readme-bad-option", "--calls", "x", "predprey.frm"),
        batch("readme-missing-file", "--values", "missing.val", "predprey.frm"),
        batch("readme-henon-png", "--values", "henon.val", "--png", "henon.png", "--plot", "X,Y",
              "--x-range", "-1.5:1.5", "--y-range", "-0.45:0.45", "--size", "600x400",
              "--colors", "7,20", "--calls", "14", "henon.frm", picture=True),
        batch("readme-henon-points", "--values", "henon.val", "--png", "henon-points.png",
              "--plot", "X,Y", "--x-range", "-1.5:1.5", "--y-range", "-0.45:0.45", "--size",
              "600x400", "--points", "--skip", "100", "--calls", "5000", "henon.frm",
              picture=True),
        batch("readme-plot-refused", "--values", "henon.val", "--png", "refused.png", "--plot",
              "X,Y", "--x-range", "1:-1", "--y-range", "-1:1", "henon.frm", picture=True),
        batch("readme-colors-refused", "--values", "henon.val", "--png", "refused.png",
              "--plot", "X,Y", "--x-range", "-1:1", "--y-range", "-1:1", "--colors", "8,1",
              "henon.frm", picture=True),
        batch("undefined-answer-no", "--values", "undefined.val", "--on-undefined", "no",
              "--csv", "-", "undefined.frm"),
    ]
    # Every example on every engine, with every text output.
    for model, (values, bounds) in EXAMPLES.items():
        for engine in ("reference", "compiled", "jit"):
            args = ["--values", values]
            if bounds:
                args += ["--bounds", bounds]
            args += ["--engine", engine, "--print-model", "--values-window", "--csv",
                     model + ".csv", model + ".frm"]
            out.append(batch("example-%s-%s" % (model, engine), *args))
        out.append(batch("example-%s-png" % model, "--values", values, "--png", model + ".png",
                         "--plot", "t,X", "--x-range", "0:100", "--y-range", "-2:20",
                         "--colors", "3,10", model + ".frm", picture=True))

    logistic = ["--values", "examples/logistic.val"]
    henon = ["--values", "examples/henon.val"]
    # zorv-explore as the README and examples/*.sh show it (run from above examples/).
    out += [
        explore("help", "--help"),
        explore("readme-orbit", "orbit", "--vary", "r=2.5:4:1560", "--plot", "X", "--transient",
                "2000", "--record", "400", *logistic, "--png", "orbit.png",
                "examples/logistic.frm", picture=True),
        explore("readme-lyapunov-spectrum", "lyapunov", "--spectrum", *henon,
                "examples/henon.frm"),
        explore("readme-lyapunov-vary-csv", "lyapunov", "--vary", "r=2.5:4:60", "--steps", "2000",
                *logistic, "--csv", "-", "examples/logistic.frm"),
        explore("readme-lyapunov-vary-png", "lyapunov", "--vary", "r=2.5:4:60", "--steps", "2000",
                *logistic, "--csv", "lyapunov.csv", "--png", "lyapunov.png",
                "examples/logistic.frm", picture=True),
        explore("readme-plane", "plane", "--vary", "a=1:1.4:140", "--vary", "b=0:0.3:116",
                "--measure", "lyapunov", *henon, "--png", "plane.png", "examples/henon.frm",
                picture=True),
        explore("readme-fixed", "fixed", "--max-period", "2", "--box", "-2:2", *henon,
                "examples/henon.frm"),
        explore("readme-cobweb", "cobweb", "--png", "cobweb.png", "--steps", "50", *logistic,
                "examples/logistic.frm", picture=True),
        explore("readme-vary-refused", "orbit", "--vary", "Q=0:1:10", "--plot", "X", *logistic,
                "--csv", "-", "examples/logistic.frm"),
        explore("readme-bad-command", "spin", "examples/logistic.frm"),
        explore("henon-analysis-fixed", "fixed", "--max-period", "4", "--box", "-2:2", *henon,
                "examples/henon.frm"),
        explore("henon-analysis-plane", "plane", "--vary", "a=1:1.4:100", "--vary", "b=0:0.3:75",
                "--measure", "lyapunov", "--transient", "500", "--steps", "1000", "--png",
                "henon-plane.png", "--csv", "henon-plane.csv", *henon, "examples/henon.frm",
                picture=True),
        explore("henon-analysis-plane-csv", "plane", "--vary", "a=1:1.4:100", "--vary",
                "b=0:0.3:75", "--measure", "lyapunov", "--transient", "500", "--steps", "1000",
                "--csv", "henon-plane.csv", *henon, "examples/henon.frm"),
        explore("logistic-orbit", "orbit", "--vary", "r=2.5:4:1200", "--plot", "X", "--transient",
                "2000", "--record", "300", *logistic, "--csv", "logistic-orbit.csv", "--png",
                "logistic-orbit.png", "examples/logistic.frm", picture=True),
        explore("logistic-orbit-csv", "orbit", "--vary", "r=2.5:4:1200", "--plot", "X",
                "--transient", "2000", "--record", "300", *logistic, "--csv",
                "logistic-orbit.csv", "examples/logistic.frm"),
        explore("plane-period", "plane", "--vary", "a=1:1.4:30", "--vary", "b=0:0.3:20",
                "--measure", "period", "--max-period", "16", "--tolerance", "1e-4", *henon,
                "--csv", "-", "examples/henon.frm"),
        explore("plane-escape", "plane", "--vary", "a=1:2:30", "--vary", "b=0:0.5:20",
                "--measure", "escape", "--steps", "200", *henon, "--csv", "-",
                "--png", "escape.png", "--size", "300x200", "examples/henon.frm", picture=True),
        explore("plane-escape-csv", "plane", "--vary", "a=1:2:30", "--vary", "b=0:0.5:20",
                "--measure", "escape", "--steps", "200", *henon, "--csv", "-",
                "examples/henon.frm"),
        explore("fixed-bounds", "fixed", "--values", "examples/predprey.val", "--bounds",
                "examples/predprey.bou", "--starts", "200", "examples/predprey.frm"),
        explore("lyapunov-undefined", "lyapunov", "--values", "examples/undefined.val",
                "examples/undefined.frm"),
        explore("lyapunov-counter", "lyapunov", "--spectrum", "--steps", "100", "--values",
                "examples/counter.val", "examples/counter.frm"),
        explore("orbit-predprey-engines", "orbit", "--vary", "a=1:1.1:20", "--plot", "Y",
                "--transient", "100", "--record", "50", "--engine", "compiled", "--values",
                "examples/predprey.val", "--csv", "-", "examples/predprey.frm"),
        explore("orbit-predprey-reference", "orbit", "--vary", "a=1:1.1:20", "--plot", "Y",
                "--transient", "100", "--record", "50", "--engine", "reference", "--values",
                "examples/predprey.val", "--csv", "-", "examples/predprey.frm"),
    ]
    return out


def environment():
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("ZORV_") and not k.startswith("LC_") and k != "LANG"}
    env.update({"LC_ALL": "C", "TZ": "UTC", "QT_QPA_PLATFORM": "offscreen"})
    return env


def snapshot(root):
    files = {}
    for here, _, names in os.walk(root):
        for name in names:
            path = os.path.join(here, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, root)] = f.read()
    return files


def run(command, tools, examples):
    """The parts of one command's outcome, in a fixed order."""
    with tempfile.TemporaryDirectory(prefix="zorv-digest-") as root:
        copy = os.path.join(root, "examples")
        os.mkdir(copy)
        for name in sorted(os.listdir(examples)):
            if os.path.splitext(name)[1] in (".frm", ".val", ".bou"):
                shutil.copyfile(os.path.join(examples, name), os.path.join(copy, name))
        cwd = copy if command.tool == "batch" else root
        for name, data in command.files.items():
            with open(os.path.join(cwd, name), "wb") as f:
                f.write(data)
        before = snapshot(root)
        done = subprocess.run([tools[command.tool]] + command.args, cwd=cwd, env=environment(),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        after = snapshot(root)
    parts = [("status", str(done.returncode).encode()), ("stdout", done.stdout),
             ("stderr", done.stderr)]
    for name in sorted(after):
        if before.get(name) != after[name]:
            parts.append(("file " + name, after[name]))
    return parts


def digest(parts):
    h = hashlib.sha256()
    for label, data in parts:
        h.update(b"%s %d\n" % (label.encode(), len(data)))
        h.update(data)
    return h.hexdigest()


def read_golden(path):
    golden = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                value, name = line.split(None, 1)
                golden[name] = value
    return golden


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--batch", required=True, help="the zorv-batch executable")
    parser.add_argument("--explore", required=True, help="the zorv-explore executable")
    parser.add_argument("--examples", default=os.path.join(here, "..", "examples"))
    parser.add_argument("--no-pictures", action="store_true",
                        help="the build makes no pictures: leave out the commands that do")
    parser.add_argument("--check", metavar="FILE", help="compare with the digests in FILE")
    parser.add_argument("--show", metavar="NAME", help="print the parts of one command")
    options = parser.parse_args()

    tools = {"batch": os.path.abspath(options.batch), "explore": os.path.abspath(options.explore)}
    examples = os.path.abspath(options.examples)
    every = commands()
    chosen = [c for c in every if not (options.no_pictures and c.picture)]

    if options.show:
        for command in chosen:
            if command.name == options.show:
                for label, data in run(command, tools, examples):
                    print("%s %s %d" % (hashlib.sha256(data).hexdigest(), label, len(data)))
                    if not label.endswith(".png"):
                        sys.stdout.buffer.write(data + b"\n")
                return 0
        print("no command " + options.show, file=sys.stderr)
        return 2

    digests = [(c.name, digest(run(c, tools, examples))) for c in chosen]
    if not options.check:
        for name, value in digests:
            print("%s  %s" % (value, name))
        return 0

    golden = read_golden(options.check)
    known = {c.name for c in every}
    changed = [name for name, value in digests if golden.get(name) != value]
    stale = sorted(set(golden) - known)
    for name in changed:
        print("changed: %s (%s, was %s)" % (name, dict(digests)[name],
                                             golden.get(name, "not in the file")))
    for name in stale:
        print("in the file but not a command: " + name)
    if changed or stale:
        print("%d of %d commands differ from %s" % (len(changed) + len(stale), len(digests),
                                                    options.check))
        return 1
    print("%d commands, every digest as in %s" % (len(digests), options.check))
    return 0


if __name__ == "__main__":
    sys.exit(main())
