#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what came: the installed zorv-batch and
# zorv-explore run (and zorv-batch draws a picture through its picture tool, where the build
# draws them), the help pages and example models are there, the simulator's desktop
# entry, file type and icon are there (and valid, where desktop-file-validate is installed),
# and the Python package imports from the prefix and runs an example.
# Usage: scripts/check_install.sh BUILD
set -euo pipefail
build=${1:?"usage: scripts/check_install.sh BUILD"}
here="$(cd "$(dirname "$0")" && pwd)"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cache_value() {
    sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}

cmake --install "$build" --prefix "$prefix" >/dev/null
bin="$prefix/$(cache_value CMAKE_INSTALL_BINDIR)"
doc="$prefix/$(cache_value CMAKE_INSTALL_DOCDIR)"
# Left empty, the data folder is the shared one (GNUInstallDirs).
share="$prefix/$(cache_value CMAKE_INSTALL_DATADIR)"
[ "$share" = "$prefix/" ] && share="$prefix/$(cache_value CMAKE_INSTALL_DATAROOTDIR)"

"$bin/zorv-batch" --help >/dev/null
"$bin/zorv-explore" --help >/dev/null
# Where the build draws pictures, the installed tools hand a picture to their picture tools in
# libexec/zorv.
if [ -e "$build/src/libexec/zorv-batch" ]; then
    (cd "$prefix" && "$bin/zorv-batch" --quiet-diagnostics --log "$prefix/parse.log" \
        --values "$doc/examples/logistic.val" --calls 2 --png "$prefix/run.png" --plot t,X \
        --x-range 0:20 --y-range 0:1 "$doc/examples/logistic.frm" 2>/dev/null)
    if [ "$(head -c 4 "$prefix/run.png" | tail -c 3)" != "PNG" ]; then
        echo "check_install.sh: the installed zorv-batch drew no picture" >&2
        exit 1
    fi
fi
files=("$doc/help/contents.html" "$doc/help/batch.html" "$doc/help/explore.html"
       "$doc/examples/henon.frm" "$doc/README.md")
if [ -e "$build/src/zorv" ]; then
    files+=("$bin/zorv" "$share/applications/zorv.desktop" "$share/mime/packages/zorv.xml"
            "$share/icons/hicolor/32x32/apps/zorv.png")
fi
for file in "${files[@]}"; do
    if [ ! -s "$file" ]; then
        echo "check_install.sh: ${file#"$prefix/"} was not installed" >&2
        exit 1
    fi
done
if [ -e "$share/applications/zorv.desktop" ] && command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$share/applications/zorv.desktop"
fi

site="$(cache_value ZORV_PYTHON_SITE)"
if [ -n "$site" ]; then
    PYTHONPATH="$prefix/$site" PYTHONDONTWRITEBYTECODE=1 \
        "$(cache_value Python3_EXECUTABLE)" "$here/check_python_package.py" "$prefix"
fi
echo "install check: ${#files[@]} files and the programs in place"
