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

# Non-idle CPU ticks of the whole machine so far.
busy_ticks() { awk '/^cpu / {print $2 + $3 + $4 + $7 + $8 + $9; exit}' /proc/stat; }

median() { sort -g | awk '{v[NR] = $1} END {if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Command: tavrelin-inspect --jsonl --only file,tracks -j N -r TREE; $runs runs per case"
echo
# "others": CPU time the rest of the machine used during the run, per second
# of the run (2.00 = both cores of a 2-core machine busy elsewhere). A run
# with others under 0.10 counts as quiet.
printf '%-7s %-3s %10s %10s %10s %10s %8s\n' files N 'wall (s)' 'user (s)' 'sys (s)' 'peak KiB' others

declare -A wall_median wall_min quiet_count quiet_median peak_max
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
  declare -A walls=() quiet=()
  for j in $jobs; do peak_max[$n,$j]=0; done
  for ((r = 0; r < runs; r++)); do
    for j in $jobs; do
      busy_before=$(busy_ticks)
      start=$(date +%s%N)
      /usr/bin/time -f '%U %S %M' -o "$trees/time" \
        "$inspect" --jsonl --only file,tracks -j "$j" -r "$tree" >/dev/null
      end=$(date +%s%N)
      busy_after=$(busy_ticks)
      read -r user sys kib <"$trees/time"
      wall=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", (b - a) / 1e9}')
      # CPU time the rest of the machine used meanwhile, against the wall time.
      others=$(awk -v a="$busy_before" -v b="$busy_after" -v u="$user" -v s="$sys" -v w="$wall" \
        -v hz="$(getconf CLK_TCK)" 'BEGIN {o = (b - a) / hz - u - s; printf "%.2f", (o < 0 ? 0 : o) / w}')
      walls[$j]+="$wall "
      awk -v o="$others" 'BEGIN {exit !(o < 0.1)}' && quiet[$j]+="$wall "
      [ "$kib" -gt "${peak_max[$n,$j]}" ] && peak_max[$n,$j]=$kib
      printf '%-7s %-3s %10s %10s %10s %10s %8s\n' "$n" "$j" "$wall" "$user" "$sys" "$kib" "$others"
    done
  done
  for j in $jobs; do
    wall_median[$n,$j]=$(printf '%s\n' ${walls[$j]} | median)
    wall_min[$n,$j]=$(printf '%s\n' ${walls[$j]} | sort -g | head -1)
    quiet_count[$n,$j]=$(printf '%s\n' ${quiet[$j]:-} | { grep -c . || true; })
    quiet_median[$n,$j]=$(printf '%s\n' ${quiet[$j]:-} | { grep . || true; } | median)
  done
done

echo
echo "| files | workers | median wall (s) | fastest (s) | quiet runs | their median (s) | peak RSS (KiB, largest run) |"
echo "|---:|---:|---:|---:|---:|---:|---:|"
for n in $counts; do
  for j in $jobs; do
    printf '| %d | %d | %s | %s | %d of %d | %s | %d |\n' "$n" "$j" "${wall_median[$n,$j]}" \
      "${wall_min[$n,$j]}" "${quiet_count[$n,$j]}" "$runs" "${quiet_median[$n,$j]:--}" \
      "${peak_max[$n,$j]}"
  done
done
echo
set -- $jobs
if [ $# -ge 2 ]; then
  for n in $counts; do
    awk -v n="$n" -v a="${wall_median[$n,$1]}" -v b="${wall_median[$n,$2]}" \
      -v c="${wall_min[$n,$1]}" -v d="${wall_min[$n,$2]}" \
      -v e="${quiet_median[$n,$1]:-0}" -v f="${quiet_median[$n,$2]:-0}" -v j1="$1" -v j2="$2" \
      'BEGIN {printf "%d files: %d workers against %d: %.2fx (medians), %.2fx (fastest runs)", n, j2, j1, a / b, c / d
        if (e > 0 && f > 0) printf ", %.2fx (medians of quiet runs)", e / f
        printf "\n"}'
  done
fi
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
