#!/usr/bin/env bash
# Pictures of the viewer for the README, taken on a virtual X server with a
# settings folder of their own (the user's settings are neither read nor
# changed):
#   docs/screenshot.png       a stsz box: its fields, its dump, offsets and sizes in the tree
#   docs/screenshot-find.png  find over both panes, the second match selected
#   docs/screenshot-menu.png  the tree's context menu
#   docs/screenshot-field.png a tkhd field selected, its bytes marked in the dump
#   docs/screenshot-samples.png the Samples view of a video track, a sample chosen
# With arguments, one picture as before: FILE open, the tree's selection
# moved DOWN nodes down, saved as OUT (docs/screenshot.png).
# Usage: scripts/screenshot.sh [FILE [DOWN [OUT]]]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

scripts/deps.sh build gui screenshot
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target tavrelin >/dev/null

# A free display number.
display=99
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=""
config="$(mktemp -d)"
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$config"
}
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

window=""
# start FILE [LINE...]: the viewer on FILE, the lines written first as its
# settings file ("[view]" "offsetSizeColumn=true").
start() {
  local file="$1"
  shift
  rm -rf "$config/Tavrelin"
  mkdir -p "$config/Tavrelin"
  printf '%s\n' "$@" >"$config/Tavrelin/Tavrelin.conf"
  XDG_CONFIG_HOME="$config" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
    build/bin/tavrelin ${file:+"$file"} >/dev/null 2>&1 &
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
}
stop() {
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=""
}
# Without a window manager the keyboard follows the pointer: a click on the
# root (the selected node, under the tree's filter box) puts it on the tree.
focus_tree() {
  xdotool mousemove --window "$window" 60 82 click 1
  sleep 0.3
}
keys() {
  for key in "$@"; do xdotool key "$key"; sleep 0.1; done
}
# shoot OUT [menu]: the window, with the open popup menu (a window of its
# own) pasted where it is on the screen.
shoot() {
  local out="$1"
  mkdir -p "$(dirname "$out")"
  xwd -silent -id "$window" | xwdtopnm 2>/dev/null >"$config/window.pnm"
  if [ "${2:-}" = menu ]; then
    local line menu geometry
    line="$(xwininfo -root -tree | grep '"Tavrelin": ("tavrelin"' | head -n 1)"
    menu="$(awk '{print $1}' <<<"$line")"
    geometry="$(grep -o '[0-9]*x[0-9]*+[0-9]*+[0-9]*' <<<"$line" | head -n 1)"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local mx="${geometry#*+}"
    local my="${mx#*+}"
    mx="${mx%%+*}"
    xwd -silent -id "$menu" | xwdtopnm 2>/dev/null >"$config/menu.pnm"
    pnmpaste "$config/menu.pnm" $((mx - X)) $((my - Y)) "$config/window.pnm" >"$config/both.pnm"
    mv "$config/both.pnm" "$config/window.pnm"
  fi
  pnmtopng <"$config/window.pnm" >"$out"
  echo "wrote $out"
}

if [ $# -gt 0 ]; then
  file="$(realpath "$1")"
  down="${2:-0}"
  out="${3:-docs/screenshot.png}"
  start "$file"
  if [ "$down" -gt 0 ]; then
    focus_tree
    for _ in $(seq "$down"); do keys Down; done
  fi
  # The pointer off the window: a hint under it would cover the status text.
  xdotool mousemove 1919 1079
  sleep 1
  shoot "$out"
  exit 0
fi

sample="$here/tests/data/iso/h264_aac.mp4"

# The video track's stsz, typed into the tree, with the offset and size
# column (View > Offset and Size Column: the tree pane widens for it).
start "$sample"
focus_tree
xdotool type --delay 60 stsz
sleep 0.5
keys alt+v o
sleep 0.5
xdotool mousemove 1919 1079
sleep 1
shoot docs/screenshot.png
stop

# Find over both panes: the box type in the fields, then in the dump.
start "$sample" "[find]" "bothPanes=true"
focus_tree
xdotool type --delay 60 stsz
sleep 0.5
keys ctrl+f
xdotool type --delay 60 stsz
keys Return Return
sleep 0.5
shoot docs/screenshot-find.png
stop

# The context menu of a node (moov, the fifth row; rows are 16 pixels).
start "$sample"
focus_tree
xdotool mousemove --window "$window" 60 $((82 + 4 * 16)) click 3
sleep 2
shoot docs/screenshot-menu.png menu
stop

# A field and its bytes: tkhd typed into the tree, then the caret moved to
# its Track ID line (line 8) in the middle pane.
start "$sample"
focus_tree
xdotool type --delay 60 tkhd
sleep 0.5
xdotool mousemove --window "$window" 450 58 click 1
sleep 0.3
keys Down Down Down Down Down Down Down Down
xdotool mousemove 1919 1079
sleep 1
shoot docs/screenshot-field.png
stop

# The Samples view: the first trak typed into the tree, View > Samples, then
# sample 6 typed into its Go to box (which takes the focus).
start "$here/tests/data/iso/h264_aac_stereo.mp4"
focus_tree
xdotool type --delay 60 trak
sleep 0.5
keys ctrl+shift+m
sleep 0.5
xdotool type --delay 60 6
keys Return
xdotool mousemove 1919 1079
sleep 1
shoot docs/screenshot-samples.png
stop
