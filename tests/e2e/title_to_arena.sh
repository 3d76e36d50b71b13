#!/usr/bin/env bash
# Plays the real binary from the title screen into the arena: chooses the
# keyboard and binds five keys by holding them, pauses and unpauses, resizes
# the window, checks the picture and closes the window as a window manager
# would. Usage: title_to_arena.sh PATH_TO_QUILLMARSH (run from the repository
# root, where the assets are).
set -euo pipefail

if [ -z "${TITLE_TO_ARENA_DISPLAY:-}" ]; then
  export ALSOFT_DRIVERS=null
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    env TITLE_TO_ARENA_DISPLAY=1 bash "$0" "$@"
fi

game=$(realpath "$1")
work=$(mktemp -d)
game_pid=
cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then kill "$game_pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- the game's output (last lines):"
  tail -n 20 "$work/out.txt" || true
  exit 1
}

"$game" >"$work/out.txt" 2>&1 &
game_pid=$!

wid=
for _ in $(seq 1 100); do
  wid=$(xdotool search --name '^Quillmarsh$' 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || fail "no window named Quillmarsh"
sleep 1

# Presses a key long enough for a frame to see it (the game polls the keyboard
# once per frame), then lets a few frames pass.
tap() {
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
  sleep 0.5
}

# Colour of a pixel of the window, as "r,g,b".
pixel() {
  local geometry x0 y0
  geometry=$(xwininfo -id "$wid")
  x0=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
  y0=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
  import -window root "$work/shot.png"
  /usr/bin/convert "$work/shot.png" -format "%[fx:int(255*p{$((x0 + $1)),$((y0 + $2))}.r)],%[fx:int(255*p{$((x0 + $1)),$((y0 + $2))}.g)],%[fx:int(255*p{$((x0 + $1)),$((y0 + $2))}.b)]" info:
}

# Holds a key down until the window's pixel at (x, y) turns the wanted colour
# (a hold bar has filled), however fast or slow the game runs.
hold_until() {
  local key=$1 x=$2 y=$3 want=$4
  xdotool keydown "$key"
  for _ in $(seq 1 150); do
    [ "$(pixel "$x" "$y")" = "$want" ] && break
    sleep 0.1
  done
  xdotool keyup "$key"
  [ "$(pixel "$x" "$y")" = "$want" ] || fail "holding $key did not turn ($x, $y) to $want"
  sleep 0.3
}

# The right end of the keyboard panel darkens once the device is chosen, and
# the right end of control row i once that control is bound (window pixels:
# the title is drawn at twice its size). The key held for the device goes on
# to bind Left.
panel=$(pixel 580 318)
xdotool keydown a
for _ in $(seq 1 150); do
  [ "$(pixel 580 318)" != "$panel" ] && break
  sleep 0.1
done
bound_row="81,91,98"  # the row grey under the black overlay of a bound control
hold_until a 786 360 "$bound_row"
i=1
for key in s d w; do
  hold_until "$key" 786 $((360 + 50 * i)) "$bound_row"
  i=$((i + 1))
done
# Once Shoot is bound the title leaves 60 frames later: hold on until the
# arena's open air shows at world (60, 50).
hold_until j 120 96 "222,238,214"
# World (60, 50) of the arena: open air, shown at (120, 96) of the 800x600 window.
# On the title screen the same spot is stone.
open_air=$(pixel 120 96)
[ "$open_air" = "222,238,214" ] || fail "open air of the arena is $open_air"
wall=$(pixel 16 296)
[ "$wall" = "78,74,78" ] || fail "left wall is $wall"

tap Escape
dimmed=$(pixel 120 96)
[ "$dimmed" != "$open_air" ] || fail "Escape did not pause"
tap Escape
[ "$(pixel 120 96)" = "$open_air" ] || fail "Escape did not unpause"

xdotool windowsize "$wid" 1000 600
size=
for _ in $(seq 1 30); do
  sleep 0.1
  size=$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  [ "$size" = "1000x750" ] && break
done
[ "$size" = "1000x750" ] || fail "resized window is $size, not 1000x750"

# No window manager under Xvfb: deliver the close request ourselves.
/usr/bin/python3 "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/../../tools/request_close.py" "$wid"

status=0
for _ in $(seq 1 50); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not close"
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS: title to arena, pause, resize to $size, closed with status 0"
