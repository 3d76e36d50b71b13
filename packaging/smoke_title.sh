#!/usr/bin/env bash
# Starts an installed Quillmarsh the way a desktop menu does and checks that it
# reaches its title screen and quits cleanly when its window is closed.
# Usage: packaging/smoke_title.sh COMMAND [ARG...]
# COMMAND runs on its own Xvfb display (no window manager) from an empty
# temporary folder, with OpenAL Soft's silent output. The script waits for the
# window "Quillmarsh", compares screenshot pixels with the title screen, sends
# the window a WM_DELETE_WINDOW request as a window manager would, and expects
# exit status 0 and no asset that failed to load.
set -euo pipefail

if [ "${1:-}" != --on-display ]; then
  if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARG...]" >&2
    exit 2
  fi
  export ALSOFT_DRIVERS=null
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --on-display "$@"
fi
shift
# Found before the script changes into its empty folder below.
request_close=$(cd "$(dirname "${BASH_SOURCE[0]}")/../tools" && pwd)/request_close.py

fail() {
  echo "smoke_title: $*" >&2
  exit 1
}

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# An unrelated working directory: the game, not the caller, must find its data.
# A first start, with no settings or replays of whoever runs it.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data "$@" >"$work/game.log" 2>&1 &
pid=$!

windows=$(timeout 30 xdotool search --sync --name '^Quillmarsh$') ||
  { cat "$work/game.log" >&2; fail "no window named Quillmarsh within 30 s"; }
wid=${windows%%$'\n'*}
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "window is ${WIDTH}x$HEIGHT, expected 800x600"

# The title screen: stone everywhere outside the light shaft (window x 288..351)
# and the pictures on the right; the shaft itself is paper, crossed by dots
# that rise through it, so a spot may be hidden for a frame. Prints the colours
# seen and fails unless all match.
check_title() {
  /usr/bin/python3 - "$work/shot.rgb" "$screen_width" "$X" "$Y" <<'PY'
import sys
shot, width, left, top = sys.argv[1], *map(int, sys.argv[2:])
pixels = open(shot, "rb").read()
stone, paper = (78, 74, 78), (222, 238, 214)
spots = [((100, 300), stone), ((40, 560), stone), ((370, 300), stone),
         ((370, 30), stone), ((790, 590), stone),
         ((300, 100), paper), ((320, 200), paper), ((340, 400), paper)]
matched = True
for (x, y), wanted in spots:
    at = ((top + y) * width + left + x) * 3
    seen = tuple(pixels[at:at + 3])
    print(f"({x},{y})={seen}", end=" ")
    matched = matched and seen == wanted
print()
sys.exit(0 if matched else 1)
PY
}

read -r screen_width _ < <(xdotool getdisplaygeometry)
title_seen=no
for _ in $(seq 1 60); do
  import -window root -depth 8 "rgb:$work/shot.rgb"
  if seen=$(check_title); then
    title_seen=yes
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
[ "$title_seen" = yes ] || { cat "$work/game.log" >&2; fail "no title screen; last colours: $seen"; }

/usr/bin/python3 "$request_close" "$wid" || fail "could not send WM_DELETE_WINDOW"

# Closing takes well under a second; the margin is for a machine busy with
# other games at once (CI runs the real-binary tests side by side).
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running 30 s after the close request"
status=0
wait "$pid" || status=$?
pid=
cat "$work/game.log"
[ "$status" = 0 ] || fail "exit status $status after the close request"
# The game and SFML report every picture, sound or font they cannot load.
if grep -Eqi "error|unable|failed" "$work/game.log"; then
  fail "some assets were not found"
fi
echo "smoke_title: title screen shown, closed with exit status 0"
