#!/usr/bin/env python3
"""Fails when a folder includes a header of a layer it does not stand on.

Reads every #include "..." of the C++ sources under src/ and python/src, finds the file each
one names (beside the including file first, then under src/, as the compiler does), and
checks the two folders' layers against the tables below. Prints one line per broken rule,
file:line first, and exits with 1; exits with 0 when every include keeps to the layers.

    scripts/check_layers.py [REPOSITORY]

When a folder moves or a layer is added, only the tables change.
"""

import os
import re
import sys

# The folder of a file, relative to the repository, gives its layer; the longest folder that
# holds the file decides. A source file in none of them is reported, so that a new folder
# gets its layer.
FOLDERS = {
    "src/model": "model",
    "src/model/native": "model",
    "src/files": "files",
    "src/analysis": "analysis",
    "src/cli": "cli",
    "src/batch": "batch",
    "src/explore": "explore",
    "python/src": "python",
    # The plot picture and its drawing helper need no window: the command-line tools draw
    # with them what the plot window draws.
    "src/views/picture": "picture",
    "src/platform/paint": "picture",
    "src/platform": "platform",
    "src/frame": "frame",
    "src/views": "views",
    "src/app": "app",
    "src/tools": "tools",
}

# The layers a layer stands on directly; it may include those and whatever they stand on.
LAYERS = {
    "model": (),
    "files": ("model",),
    "analysis": ("files",),
    "picture": ("files",),
    "cli": ("analysis", "picture"),
    "batch": ("cli",),
    "explore": ("cli",),
    "python": ("analysis",),
    "platform": ("files",),
    "frame": ("platform",),
    "views": ("frame", "picture"),
    "app": ("views", "analysis"),
    "tools": ("files",),
}

# Includes refused whatever the layers allow: (including folder, included folder, rule).
FORBIDDEN = (
    ("src/explore", "src/batch", "no file of src/batch is included by src/explore"),
    ("python/src", "src/batch", "no file of src/batch is included by python"),
)

SCANNED = ("src", "python/src")
INCLUDE_ROOTS = ("src",)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")

INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def standing(layer, seen=()):
    """The layers below the given one, each once."""
    if layer in seen:
        raise ValueError("the layers stand on each other in a circle: " + " -> ".join(seen + (layer,)))
    below = set()
    for lower in LAYERS[layer]:
        below.add(lower)
        below |= standing(lower, seen + (layer,))
    return below


def check_tables():
    """A message for each layer named but not defined, and for a circle."""
    problems = []
    for layer in sorted(set(FOLDERS.values())):
        if layer not in LAYERS:
            problems.append(f"folder layer {layer} is not in LAYERS")
    for layer, lower in sorted(LAYERS.items()):
        problems.extend(f"layer {layer} stands on {name}, which is not in LAYERS"
                        for name in lower if name not in LAYERS)
    if not problems:
        try:
            for layer in LAYERS:
                standing(layer)
        except ValueError as error:
            problems.append(str(error))
    return problems


def folder_of(path):
    """The longest folder of the table that holds path, or None."""
    best = None
    for folder in FOLDERS:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def under(path, folder):
    return path.startswith(folder + "/")


def sources(root):
    for top in SCANNED:
        for directory, subdirectories, files in os.walk(os.path.join(root, top)):
            subdirectories.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")


def resolve(root, including, name):
    """The repository path of the file an include names, or None when it is not ours."""
    candidates = [os.path.join(os.path.dirname(including), name)]
    candidates += [os.path.join(folder, name) for folder in INCLUDE_ROOTS]
    for candidate in candidates:
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def violations(root):
    """A line "file:line: includes target: rules" for every include against the tables."""
    found = []
    without_layer = set()
    for path in sources(root):
        folder = folder_of(path)
        if folder is None:
            directory = os.path.dirname(path)
            if directory not in without_layer:
                without_layer.add(directory)
                found.append(f"{path}: folder {directory} has no layer in the table")
            continue
        layer = FOLDERS[folder]
        allowed = standing(layer) | {layer}
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE_LINE.match(line)
                if not match:
                    continue
                target = resolve(root, path, match.group(1))
                target_folder = folder_of(target) if target else None
                if target_folder is None:
                    continue
                broken = []
                target_layer = FOLDERS[target_folder]
                if target_layer not in allowed:
                    below = ", ".join(sorted(allowed - {layer})) or "nothing"
                    broken.append(f"{layer} may not include {target_layer} ({layer} stands on {below})")
                broken += [rule for including, included, rule in FORBIDDEN
                           if under(path, including) and under(target, included)]
                if broken:
                    found.append(f"{path}:{number}: includes {target}: " + "; ".join(broken))
    return found


def main(arguments):
    if len(arguments) > 1:
        print("usage: check_layers.py [REPOSITORY]", file=sys.stderr)
        return 2
    root = arguments[0] if arguments else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = check_tables()
    if problems:
        for problem in problems:
            print(f"check_layers.py: {problem}", file=sys.stderr)
        return 2
    found = violations(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} includes against the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
