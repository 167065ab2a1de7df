#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each one.
#   fuzz/run.sh [SECONDS] [TARGET...]  run each target (default: all) for SECONDS
#                                      (default 120) on its corpus
#   fuzz/run.sh --ci                   the short CI run: 120 s per target
# Targets: fuzz_document (arbitrary bytes as a whole file) and fuzz_nested
# (arbitrary bytes inside a well-formed ISO or AVI skeleton; see skeletons.h).
# The working corpus grows in fuzz/corpus-<target>/ (not committed); it is
# seeded from tests/data (fuzz_document) and from the synthetic files that
# fuzz_seeds builds with the test builders. Crash reproducers land in
# fuzz/findings/; the run fails when a target reports a finding.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=120
if [ "${1:-}" = "--ci" ]; then
  shift
elif [ $# -gt 0 ]; then
  seconds="$1"
  shift
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_document fuzz_nested)

scripts/deps.sh build fuzz >/dev/null
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVRELIN_FUZZ=ON -DTAVRELIN_GUI=OFF -DTAVRELIN_TESTS=OFF -DTAVRELIN_SANITIZE=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}" fuzz_seeds >/dev/null

seeds=build-fuzz/seeds
rm -rf "$seeds"
build-fuzz/bin/fuzz_seeds "$seeds/fuzz_document" "$seeds/fuzz_nested"

mkdir -p fuzz/findings
status=0
for target in "${targets[@]}"; do
  corpus="fuzz/corpus-$target"
  mkdir -p "$corpus"
  cp "$seeds/$target"/* "$corpus"/
  if [ "$target" = fuzz_document ]; then
    # The real files of the tests and the reproducers kept there.
    find tests/data -type f ! -name '*.md' -size -1M -exec cp -n {} "$corpus"/ \;
  fi
  echo "Fuzzing $target for $seconds s"
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
    "build-fuzz/bin/$target" "$corpus" -dict=fuzz/tavrelin.dict -max_total_time="$seconds" \
    -max_len=65536 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="fuzz/findings/$target-" \
    -print_final_stats=1 >"build-fuzz/$target.log" 2>&1 || status=1
  tail -n 12 "build-fuzz/$target.log"
done
exit "$status"
