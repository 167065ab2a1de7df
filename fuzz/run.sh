#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each one.
#   fuzz/run.sh [SECONDS]   run each target for SECONDS (default 120) on the corpus
#   fuzz/run.sh --ci        the short CI run: 120 s each on the seed corpus
# The working corpus grows in fuzz/corpus-<target>/ (not committed); crash
# reproducers land in fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=120
[ "${1:-}" = "--ci" ] || seconds="${1:-120}"

scripts/deps.sh build fuzz >/dev/null
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVRELIN_FUZZ=ON -DTAVRELIN_GUI=OFF -DTAVRELIN_TESTS=OFF -DTAVRELIN_SANITIZE=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_document >/dev/null

mkdir -p fuzz/findings
for target in fuzz_document; do
  corpus="fuzz/corpus-$target"
  mkdir -p "$corpus"
  # Seeds: the real files of the tests and the small reproducers kept there.
  find tests/data -type f ! -name '*.md' -size -1M -exec cp -n {} "$corpus"/ \; 2>/dev/null || true
  echo "Fuzzing $target for $seconds s"
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
    "build-fuzz/bin/$target" "$corpus" -dict=fuzz/tavrelin.dict -max_total_time="$seconds" \
    -max_len=65536 -timeout=10 -rss_limit_mb=2048 -artifact_prefix=fuzz/findings/ \
    -print_final_stats=1 2>&1 | tail -n 12
done
