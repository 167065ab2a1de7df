#!/usr/bin/env bash
# Whole-process comparison on the generated sample files, all in one run:
# tavrelin-inspect FILE against `ffprobe -v error -show_streams FILE`,
# `mediainfo FILE` and (MP4 only) `AtomicParsley FILE -T`. hyperfine gives
# the medians, each tool's median is also shown as a ratio to
# tavrelin-inspect's, and GNU time gives each command's peak memory.
#
# Usage: bench/compare.sh [RUNS]          (RUNS per command, default 30)
# Environment: BUILD_DIR (default build-compare, a release build),
#   SAMPLES_DIR (default a temporary directory, removed afterwards),
#   RESULTS_DIR (keeps hyperfine's JSON and the table as compare.md).
# Installs what is missing from Debian (as root, or with sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-30}"
build="${BUILD_DIR:-build-compare}"

scripts/deps.sh build bench compare

# A release build of the two programs needed; a new build directory leaves
# the window and the tests out.
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRELIN_BENCH=ON >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRELIN_BENCH=ON \
    -DTAVRELIN_GUI=OFF -DTAVRELIN_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target tavrelin-inspect tavrelin_make_samples -j "$(nproc)" >/dev/null
inspect="$(cd "$build/bin" && pwd)/tavrelin-inspect"

if [ -n "${SAMPLES_DIR:-}" ]; then
  samples="$SAMPLES_DIR"
else
  samples="$(mktemp -d "${TMPDIR:-/tmp}/tavrelin-compare-XXXXXX")"
  trap 'rm -rf "$samples"' EXIT
fi
out="${RESULTS_DIR:-$samples/results}"
mkdir -p "$out"
"$build/bin/tavrelin_make_samples" "$samples" >"$out/files.tsv"

table="$out/compare.md"
{
  echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')," \
    "$(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo) memory"
  echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "Debian packages: $(dpkg-query -W -f '${Package} ${Version}, ' hyperfine ffmpeg mediainfo \
    atomicparsley | sed 's/, $//')"
  echo "Runs per command: $runs (after 3 warm-up runs); times are wall-clock medians."
  echo
  echo "| file | command | median (ms) | mean ± σ (ms) | ratio to tavrelin-inspect | peak RSS (MiB) |"
  echo "|---|---|---:|---:|---:|---:|"
} >"$table"

# Peak resident memory of one run of a command, in MiB (the largest of three).
peak_mib() {
  local kb max=0
  for _ in 1 2 3; do
    kb=$(/usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {print $2 + 0}')
    [ "$kb" -gt "$max" ] && max=$kb
  done
  awk -v kb="$max" 'BEGIN { printf "%.1f", kb / 1024 }'
}

while IFS=$'\t' read -r file what; do
  name="$(basename "$file")"
  names=("tavrelin-inspect" "ffprobe -show_streams" "mediainfo")
  commands=("$inspect $file" "ffprobe -v error -show_streams $file" "mediainfo $file")
  if [[ "$name" == *.mp4 ]]; then
    names+=("AtomicParsley -T")
    commands+=("AtomicParsley $file -T")
  fi
  echo "== $name: $what ($(du -h --apparent-size "$file" | cut -f1) apparent," \
    "$(du -h "$file" | cut -f1) on disk)" >&2
  # Every command must succeed on the file, or its time means nothing.
  for c in "${commands[@]}"; do
    # shellcheck disable=SC2086
    $c >/dev/null 2>&1 || { echo "compare.sh: '$c' failed" >&2; exit 1; }
  done
  args=()
  for i in "${!commands[@]}"; do args+=(--command-name "${names[$i]}" "${commands[$i]}"); done
  hyperfine -N --style basic --warmup 3 --runs "$runs" --export-json "$out/$name.json" "${args[@]}" >&2
  base=$(jq '.results[0].median' "$out/$name.json")
  for i in "${!commands[@]}"; do
    # shellcheck disable=SC2086
    rss=$(peak_mib ${commands[$i]})
    jq -r --argjson base "$base" --argjson i "$i" --arg file "$name" --arg rss "$rss" \
      '.results[$i] | "| \($file) | \(.command) | \(.median * 1000 * 100 | round / 100) |" +
       " \(.mean * 1000 * 100 | round / 100) ± \(.stddev * 1000 * 100 | round / 100) |" +
       " \(.median / $base * 100 | round / 100) | \($rss) |"' "$out/$name.json" >>"$table"
  done
done <"$out/files.tsv"

cat "$table"
