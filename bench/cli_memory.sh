#!/usr/bin/env bash
# Peak memory of `tavrelin-inspect --all --json` against its largest pane.
#
# The report is written as the selections are made, so its peak memory is
# bounded by the largest single pane, not by the sum of them all. For each
# file this prints the peak of `--json` (the load and the tree), of
# `--json --node K` for each node K (up to the first 64), and of
# `--all --json`, then checks the target: the peak of `--all --json` is at
# most 64 MiB above the largest of the others (the largest pane, with the load).
#
# Files: the sample MP4 of 250,000 video samples (tables of 250,000 and
# 468,750 entries), a movie box of 1,000,000 boxes, 272 KiB of AVI whose
# 1,000 standard-index chunks each dump 256 KiB, and an MP4 whose stts of
# 5,000,000 entries lists as 15,000,000 lines (tavrelin_make_samples).
#
# Usage: bench/cli_memory.sh
# Environment: BUILD_DIR (default build-bench, a release build with the
#   benchmarks), SAMPLES_DIR (default a temporary directory, removed afterwards).
# Installs what is missing from Debian (as root, or with sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD_DIR:-build-bench}"
scripts/deps.sh build bench batch

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRELIN_GUI=OFF \
    -DTAVRELIN_TESTS=OFF -DTAVRELIN_BENCH=ON >/dev/null
fi
cmake --build "$build" --target tavrelin-inspect tavrelin_make_samples -j "$(nproc)" >/dev/null
bin="$(cd "$build/bin" && pwd)"

if [ -n "${SAMPLES_DIR:-}" ]; then
  samples="$SAMPLES_DIR"
else
  samples="$(mktemp -d "${TMPDIR:-/tmp}/tavrelin-cli-memory-XXXXXX")"
  trap 'rm -rf "$samples"' EXIT
fi
"$bin/tavrelin_make_samples" "$samples/set" >/dev/null
"$bin/tavrelin_make_samples" --cli "$samples/cli" >/dev/null
files=("$samples/set/mp4-250k.mp4" "$samples/cli/boxes-1m.mp4" "$samples/cli/ix-overlap.avi"
  "$samples/cli/stts-5m.mp4")

# Peak resident memory (KiB) and wall time of one run, output discarded.
peak() {
  /usr/bin/time -f '%M %e' -o "$samples/time" "$bin/tavrelin-inspect" "$@" >/dev/null
  cat "$samples/time"
}

status=0
echo "| file | nodes | --json (KiB) | largest --node K (KiB) | --all --json (KiB) | --all wall (s) | above the largest pane (MiB) | target |"
echo "|---|---:|---:|---:|---:|---:|---:|---|"
for f in "${files[@]}"; do
  nodes=$("$bin/tavrelin-inspect" "$f" | awk 'NF == 0 {exit} {n++} END {print n}')
  read -r load _ < <(peak --json "$f")
  largest=$load
  for ((k = 0; k < nodes && k < 64; k++)); do
    read -r kib _ < <(peak --json --node "$k" "$f")
    [ "$kib" -gt "$largest" ] && largest=$kib
  done
  read -r all wall < <(peak --all --json "$f")
  above=$(awk -v a="$all" -v l="$largest" 'BEGIN {printf "%.1f", (a - l) / 1024}')
  verdict=met
  awk -v a="$above" 'BEGIN {exit !(a > 64)}' && { verdict="MISSED"; status=1; }
  printf '| %s | %d | %d | %d | %d | %s | %s | %s |\n' "$(basename "$f")" "$nodes" "$load" \
    "$largest" "$all" "$wall" "$above" "$verdict"
done
exit $status
