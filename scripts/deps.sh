# Installs the Debian packages a build needs when they are missing.
# Usage: source scripts/deps.sh; zorv_install_deps [extra packages...]
zorv_packages_core="cmake g++ ninja-build libgtest-dev libgmock-dev libbenchmark-dev libmuparser-dev pkg-config libasmjit-dev"
zorv_packages_gui="qt6-base-dev qt6-base-private-dev qt6-svg-dev libgl1-mesa-dev fonts-dejavu-core xvfb xauth"
# The fuzz targets (libFuzzer, with its sanitizer runtimes).
zorv_packages_fuzz="clang libclang-rt-14-dev"
# The Python module, its tests (pytest, a local Dask cluster) and the README's example.
zorv_packages_python="pybind11-dev python3-dev python3-numpy python3-pytest python3-distributed python3-matplotlib"
# Installing: the package into a venv with pip, offline; the desktop entry's check.
zorv_packages_install="python3-venv python3-pip python3-setuptools python3-wheel desktop-file-utils"

zorv_install_deps() {
    local missing=()
    local p
    for p in $zorv_packages_core $zorv_packages_gui $zorv_packages_fuzz $zorv_packages_python $zorv_packages_install "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

zorv_jobs() {
    nproc 2>/dev/null || echo 2
}
