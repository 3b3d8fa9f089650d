#!/usr/bin/env python3
"""check_layers.py on small trees of its own: what it reports and its exit status.

    python3 -m unittest discover -s scripts -p 'test_*.py'
"""

import os
import subprocess
import sys
import tempfile
import unittest
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "check_layers.py")
sys.path.insert(0, HERE)
import check_layers  # noqa: E402

# A tree that keeps to the layers: includes by the include root, beside the file, and from
# every layer to one below it.
CLEAN = {
    "src/model/Item.h": "#pragma once\n",
    "src/model/native/Code.cpp": '#include "model/Item.h"\n',
    "src/files/Reader.h": '#include "model/Item.h"\n#include <vector>\n',
    "src/files/Reader.cpp": '#include "Reader.h"\n#include "ui_generated.h"\n',
    "src/analysis/Sweep.h": '#include "files/Reader.h"\n',
    "src/batch/Loader.h": '#include "analysis/Sweep.h"\n#include "views/picture/Plot.h"\n',
    "src/explore/Command.cpp": '#include "analysis/Sweep.h"\n#include "platform/paint/Pen.h"\n',
    "python/src/Module.cpp": '#include "Local.h"\n#include "analysis/Sweep.h"\n',
    "python/src/Local.h": '#include "model/Item.h"\n',
    "src/views/picture/Plot.h": '#include "platform/paint/Pen.h"\n#include "files/Reader.h"\n',
    "src/platform/paint/Pen.h": "#pragma once\n",
    "src/platform/Window.h": '#include "files/Reader.h"\n',
    "src/frame/Frame.h": '#include "platform/Window.h"\n',
    "src/views/PlotWindow.h": '#include "frame/Frame.h"\n#include "views/picture/Plot.h"\n',
    "src/app/Main.cpp": '#include "views/PlotWindow.h"\n#include "analysis/Sweep.h"\n',
    "src/CMakeLists.txt": '#include "app/Main.cpp"\n',
}

# Trees that break a rule, each with the exact lines reported.
BROKEN = [
    ("a lower layer includes a higher one",
     {"src/model/Item.h": '#pragma once\n#include "files/Reader.h"\n'},
     ["src/model/Item.h:2: includes src/files/Reader.h: model may not include files"
      " (model stands on nothing)"]),
    ("a path beside the file that climbs into a higher folder",
     {"src/files/Reader.cpp": '#include "../analysis/Sweep.h"\n'},
     ["src/files/Reader.cpp:1: includes src/analysis/Sweep.h: files may not include analysis"
      " (files stands on model)"]),
    ("zorv-explore takes a piece of zorv-batch",
     {"src/explore/Command.cpp": '  #  include "batch/Loader.h"\n'},
     ["src/explore/Command.cpp:1: includes src/batch/Loader.h: explore may not include batch"
      " (explore stands on analysis, cli, files, model, picture);"
      " no file of src/batch is included by src/explore"]),
    ("the Python module takes a piece of zorv-batch",
     {"python/src/Module.cpp": '#include "batch/Loader.h"\n'},
     ["python/src/Module.cpp:1: includes src/batch/Loader.h: python may not include batch"
      " (python stands on analysis, files, model); no file of src/batch is included by python"]),
    ("a window layer includes the one above it, and the core a window",
     {"src/frame/Frame.h": '#include "views/PlotWindow.h"\n',
      "src/files/Reader.h": '#include "model/Item.h"\n#include "platform/Window.h"\n'},
     ["src/files/Reader.h:2: includes src/platform/Window.h: files may not include platform"
      " (files stands on model)",
      "src/frame/Frame.h:1: includes src/views/PlotWindow.h: frame may not include views"
      " (frame stands on files, model, platform)"]),
    ("the picture reaches for the plot window",
     {"src/views/picture/Plot.h": '#include "views/PlotWindow.h"\n'},
     ["src/views/picture/Plot.h:1: includes src/views/PlotWindow.h: picture may not include views"
      " (picture stands on files, model)"]),
    ("a folder without a layer",
     {"src/extra/One.cpp": '#include "app/Main.cpp"\n', "src/extra/Two.h": ""},
     ["src/extra/One.cpp: folder src/extra has no layer in the table"]),
]


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)


def run_script(files):
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
    return result.returncode, result.stdout.splitlines(), result.stderr


class CheckLayers(unittest.TestCase):
    def test_a_tree_that_keeps_to_the_layers_passes(self):
        status, lines, errors = run_script(CLEAN)
        self.assertEqual((status, lines, errors), (0, [], ""))

    def test_each_broken_rule_is_reported_with_its_file_and_line(self):
        for name, changes, expected in BROKEN:
            with self.subTest(name):
                status, lines, errors = run_script({**CLEAN, **changes})
                self.assertEqual((status, lines), (1, expected))
                self.assertEqual(errors, f"{len(expected)} includes against the layers\n")

    def test_a_circle_in_the_table_is_refused(self):
        circle = {**check_layers.LAYERS, "model": ("app",)}
        with mock.patch.object(check_layers, "LAYERS", circle):
            problems = check_layers.check_tables()
        self.assertEqual(len(problems), 1)
        self.assertTrue(problems[0].startswith("the layers stand on each other in a circle: "))

    def test_a_folder_layer_missing_from_the_layers_is_refused(self):
        folders = {**check_layers.FOLDERS, "src/extra": "extra"}
        with mock.patch.object(check_layers, "FOLDERS", folders):
            self.assertEqual(check_layers.check_tables(), ["folder layer extra is not in LAYERS"])


if __name__ == "__main__":
    unittest.main()
