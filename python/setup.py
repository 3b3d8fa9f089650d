"""The native part of zorv, built by the repository's own CMake build.

python/CMakeLists.txt is the one description of the module; this file runs it for the
target zorv_python and puts the shared object it makes into the package. The CMake build
folder is ZORV_BUILD_DIR when that is set (kept between installs, so a second one builds
only what changed), otherwise setuptools' temporary folder. ZORV_CMAKE_ARGS adds arguments to
the configure step, for example "-DCMAKE_BUILD_TYPE=RelWithDebInfo".
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

REPOSITORY = Path(__file__).resolve().parent.parent


def project_version():
    top = REPOSITORY / "CMakeLists.txt"
    if not top.exists():
        # An unpacked source archive of this folder alone has no C++ sources to build.
        sys.exit(f"setup.py: no {top}: install from the python folder of the repository")
    return re.search(r"project\(Zorv VERSION ([0-9.]+)", top.read_text(encoding="utf-8")).group(1)


class CMakeBuild(build_ext):
    """Builds each extension as the CMake target of its name."""

    def build_extension(self, ext):
        build = Path(os.environ.get("ZORV_BUILD_DIR") or Path(self.build_temp) / "cmake").resolve()
        configure = ["cmake", "-S", str(REPOSITORY), "-B", str(build)]
        if not (build / "CMakeCache.txt").exists() and shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        # The module alone, for this interpreter. A compiler newer than the project's may warn
        # of more, which must not stop an install.
        configure += ["-DCMAKE_BUILD_TYPE=Release", "-DZORV_GUI=OFF", "-DZORV_BENCH=OFF",
                      "-DZORV_TESTS=OFF", "-DZORV_SANITIZE=OFF", "-DZORV_PYTHON=ON",
                      "-DZORV_WERROR=OFF", f"-DPython3_EXECUTABLE={sys.executable}"]
        configure += shlex.split(os.environ.get("ZORV_CMAKE_ARGS", ""))
        subprocess.run(configure, check=True)
        command = ["cmake", "--build", str(build), "--target", ext.target]
        if self.parallel:
            command += ["-j", str(self.parallel)]
        if subprocess.run(command).returncode != 0:
            sys.exit(f"setup.py: the CMake build of {ext.target} failed (its configure step above says"
                     " whether pybind11-dev, python3-dev and python3-numpy were found)")

        built = build / "python" / "zorv" / os.path.basename(self.get_ext_filename(ext.name))
        if not built.exists():
            sys.exit(f"setup.py: the CMake build made no {built}")
        destination = Path(self.get_ext_fullpath(ext.name))
        destination.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, destination)


class CMakeTarget(Extension):
    def __init__(self, name, target):
        super().__init__(name, sources=[])
        self.target = target


setup(version=project_version(),
      ext_modules=[CMakeTarget("zorv._core", "zorv_python")],
      cmdclass={"build_ext": CMakeBuild})
