#!/usr/bin/env bash
# Builds the Debian package of Tavrelin: the window, tavrelin-inspect, the
# desktop entry, the icon, the manual page and the bash completion.
# A release build in build-package (or BUILD_DIR), then cpack -G DEB.
#
# Usage: scripts/package.sh [OUTPUT_DIR]   (default: the build directory)
# Environment: BUILD_DIR, BUILD_JOBS (parallel compile jobs, default: the cores).
# Prints the path of the .deb. Installs what is missing from Debian (as root,
# or with sudo). Install the package with `apt-get install ./tavrelin_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD_DIR:-build-package}"
scripts/deps.sh build gui package

if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRELIN_GUI=ON >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRELIN_GUI=ON \
    -DTAVRELIN_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "${BUILD_JOBS:-$(nproc)}"

out="$(mkdir -p "${1:-$build}" && cd "${1:-$build}" && pwd)"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
rm -rf "$out/_CPack_Packages"
ls "$out"/tavrelin_*.deb
