#!/usr/bin/env bash
# Starts the viewer on a virtual X server with FILE open and saves the window
# as docs/screenshot.png (or OUT). With DOWN, the tree's selection first moves
# DOWN nodes down, so the picture shows a node's fields and dump.
# Usage: scripts/screenshot.sh [FILE [DOWN [OUT]]]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

file="${1:-}"
down="${2:-0}"
out="${3:-docs/screenshot.png}"
if [ -z "$file" ]; then
  for sample in tests/data/h264_aac.mp4 tests/data/*.mp4 tests/data/*/*.mp4; do
    [ -f "$sample" ] && { file="$sample"; break; }
  done
fi
[ -n "$file" ] && file="$(realpath "$file")"

scripts/deps.sh build gui screenshot
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target tavrelin >/dev/null

# A free display number.
display=99
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

LANG=C.UTF-8 QT_QPA_PLATFORM=xcb build/bin/tavrelin ${file:+"$file"} >/dev/null 2>&1 &
app=$!

window=""
for _ in $(seq 100); do
  window="$(xdotool search --name '^\(QOR\) Tavrelin' 2>/dev/null | head -n 1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "screenshot.sh: the window did not appear" >&2
  exit 1
fi
sleep 1
if [ "$down" -gt 0 ]; then
  # Without a window manager the keyboard follows the pointer: put it on the tree.
  # A click on the root (the selected node) gives the tree the focus.
  xdotool mousemove --window "$window" 60 56 click 1
  sleep 0.3
  for _ in $(seq "$down"); do xdotool key Down; sleep 0.05; done
fi
# The pointer off the window: a hint under it would cover the status text.
xdotool mousemove 1279 799
sleep 1

mkdir -p "$(dirname "$out")"
xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$out"
echo "wrote $out${file:+ (from $file)}"
