#!/usr/bin/env bash
# Builds Tavrelin in release mode and opens FILE (or a bundled sample) in the
# viewer; without a display it prints what tavrelin-inspect shows instead.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"

file="${1:-}"
if [ -z "$file" ]; then
  for sample in tests/data/iso/h264_aac.mp4 tests/data/iso/*.mp4 tests/data/avi/*.avi; do
    [ -f "$sample" ] && { file="$here/$sample"; break; }
  done
fi

scripts/deps.sh build gui >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" >/dev/null

if [ -x build/bin/tavrelin ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/bin/tavrelin ${file:+"$file"}
fi
if [ -z "$file" ]; then
  echo "usage: ./run.sh FILE (no display: the viewer's panes are printed as text)" >&2
  exit 2
fi
exec build/bin/tavrelin-inspect "$file"
