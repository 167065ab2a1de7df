#!/usr/bin/env bash
# Batch speed and memory: `tavrelin-inspect --jsonl --only file,tracks -r TREE`
# over trees of small real files (copies of the muxer-made files in
# tests/data, 100 to a folder as a camera archive keeps them), with 1 and 2
# workers. Prints each run's wall time, CPU time and peak memory, the medians,
# the speed-up of 2 workers over 1, and peak memory against the number of files.
#
# Usage: bench/batch.sh [RUNS]            (RUNS per case, default 5)
# Environment: BUILD_DIR (default build-batch, a release build of the CLI),
#   TREES_DIR (default a temporary directory, removed afterwards),
#   COUNTS (default "1000 10000": the tree sizes), JOBS (default "1 2").
# Installs what is missing from Debian (as root, or with sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-5}"
build="${BUILD_DIR:-build-batch}"
counts="${COUNTS:-1000 10000}"
jobs="${JOBS:-1 2}"

scripts/deps.sh build batch

if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRELIN_GUI=OFF \
    -DTAVRELIN_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target tavrelin-inspect -j "$(nproc)" >/dev/null
inspect="$(cd "$build/bin" && pwd)/tavrelin-inspect"

if [ -n "${TREES_DIR:-}" ]; then
  trees="$TREES_DIR"
else
  trees="$(mktemp -d "${TMPDIR:-/tmp}/tavrelin-batch-XXXXXX")"
  trap 'rm -rf "$trees"' EXIT
fi

sources=(tests/data/iso/*.mp4 tests/data/iso/*.3gp tests/data/iso/*.mov tests/data/avi/*.avi)

# A tree of N files in folders of 100, the real files in turn.
make_tree() {
  local n=$1 dir="$trees/files-$1" i
  [ -f "$dir.complete" ] && return
  rm -rf "$dir"
  for ((i = 0; i < n; i++)); do
    local folder
    folder=$(printf '%s/%04d' "$dir" $((i / 100)))
    [ $((i % 100)) -eq 0 ] && mkdir -p "$folder"
    local src=${sources[$((i % ${#sources[@]}))]}
    cp "$src" "$(printf '%s/%02d.%s' "$folder" $((i % 100)) "${src##*.}")"
  done
  touch "$dir.complete"
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Command: tavrelin-inspect --jsonl --only file,tracks -j N -r TREE; $runs runs per case"
echo
printf '%-7s %-3s %10s %10s %10s %10s\n' files N 'wall (s)' 'user (s)' 'sys (s)' 'peak KiB'

declare -A wall_median wall_min peak_max
for n in $counts; do
  make_tree "$n"
  tree="$trees/files-$n"
  # One run first: the files in the page cache, and the outputs compared.
  reference=""
  for j in $jobs; do
    lines=$("$inspect" --jsonl --only file,tracks -j "$j" -r "$tree" | tee "$trees/out-$j" | wc -l)
    [ "$lines" -eq "$n" ] || { echo "expected $n lines, got $lines" >&2; exit 1; }
    [ -z "$reference" ] && reference="$trees/out-$j"
    cmp -s "$reference" "$trees/out-$j" || { echo "-j $j printed other lines" >&2; exit 1; }
  done
  # The cases take turns, run after run, so that a load from elsewhere on the
  # machine falls on all of them alike.
  declare -A walls=()
  for j in $jobs; do peak_max[$n,$j]=0; done
  for ((r = 0; r < runs; r++)); do
    for j in $jobs; do
      start=$(date +%s%N)
      /usr/bin/time -f '%U %S %M' -o "$trees/time" \
        "$inspect" --jsonl --only file,tracks -j "$j" -r "$tree" >/dev/null
      end=$(date +%s%N)
      read -r user sys kib <"$trees/time"
      wall=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", (b - a) / 1e9}')
      walls[$j]+="$wall "
      [ "$kib" -gt "${peak_max[$n,$j]}" ] && peak_max[$n,$j]=$kib
      printf '%-7s %-3s %10s %10s %10s %10s\n' "$n" "$j" "$wall" "$user" "$sys" "$kib"
    done
  done
  for j in $jobs; do
    wall_median[$n,$j]=$(printf '%s\n' ${walls[$j]} | median)
    wall_min[$n,$j]=$(printf '%s\n' ${walls[$j]} | sort -g | head -1)
  done
done

echo
echo "| files | workers | median wall (s) | fastest (s) | files/s (median) | peak RSS (KiB, largest run) |"
echo "|---:|---:|---:|---:|---:|---:|"
for n in $counts; do
  for j in $jobs; do
    awk -v n="$n" -v j="$j" -v w="${wall_median[$n,$j]}" -v f="${wall_min[$n,$j]}" \
      -v p="${peak_max[$n,$j]}" \
      'BEGIN {printf "| %d | %d | %.3f | %.3f | %.0f | %d |\n", n, j, w, f, n / w, p}'
  done
done
echo
set -- $jobs
if [ $# -ge 2 ]; then
  for n in $counts; do
    awk -v n="$n" -v a="${wall_median[$n,$1]}" -v b="${wall_median[$n,$2]}" \
      -v c="${wall_min[$n,$1]}" -v d="${wall_min[$n,$2]}" -v j1="$1" -v j2="$2" \
      'BEGIN {printf "%d files: %d workers %.2fx as fast as %d (medians), %.2fx (fastest runs)\n",
        n, j2, a / b, j1, c / d}'
  done
fi
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
