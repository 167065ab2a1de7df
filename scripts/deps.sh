#!/usr/bin/env bash
# Installs the Debian packages a build needs, only those that are missing.
# Usage: scripts/deps.sh [build|gui|test|fuzz|bench|package|batch|compare|screenshot]...
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config nlohmann-json3-dev)
for what in "$@"; do
  case "$what" in
    build) ;;
    gui) packages+=(qt6-base-dev libgl-dev libqt6svg6 fonts-nanum) ;;
    test) packages+=(libgtest-dev xauth xvfb) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    bench) packages+=(libbenchmark-dev) ;;
    # cpack -G DEB: file finds the programs, dpkg-shlibdeps their library packages.
    package) packages+=(dpkg-dev file) ;;
    # bench/batch.sh: GNU time for peak memory.
    batch) packages+=(time) ;;
    # bench/compare.sh: the timer, GNU time for peak memory, jq for the
    # timer's results, and the programs compared.
    compare) packages+=(hyperfine time jq ffmpeg mediainfo atomicparsley) ;;
    screenshot) packages+=(xvfb x11-utils x11-apps netpbm xdotool) ;;
    *) echo "deps.sh: unknown set $what" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
