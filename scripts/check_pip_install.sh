#!/usr/bin/env bash
# Installs the Python package with pip into a temporary venv on Debian's Python, offline, the
# way the README gives it, and runs an example with the installed package.
# Usage: scripts/check_pip_install.sh   (ZORV_BUILD_DIR keeps the native part's CMake build)
set -euo pipefail
cd "$(dirname "$0")/.."
venv="$(mktemp -d)"
trap 'rm -rf "$venv"' EXIT

/usr/bin/python3 -m venv --system-site-packages "$venv"
"$venv/bin/pip" install --quiet --no-build-isolation --no-index ./python
env -u PYTHONPATH "$venv/bin/python" -B scripts/check_python_package.py "$venv"
