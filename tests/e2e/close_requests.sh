#!/usr/bin/env bash
# Closes the real binary as a window manager would, once on the title screen
# and once while the game is paused: each time the program must end with
# status 0 and, in the sanitizer build, print no report.
# Usage: close_requests.sh PATH_TO_QUILLMARSH (from the repository root).
set -euo pipefail

root=$(pwd)
if [ -z "${CLOSE_REQUESTS_DISPLAY:-}" ]; then
  export ALSOFT_DRIVERS=null
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    env CLOSE_REQUESTS_DISPLAY=1 bash "$0" "$@"
fi

# Only the sanitizer build reads these.
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp

game=$(realpath "$1")
work=$(mktemp -d /tmp/quillmarsh-close-XXXXXX)
game_pid=
cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then kill "$game_pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  tail -n 40 "$work/err.txt" 2>/dev/null || true
  exit 1
}

start_game() {
  "$game" >"$work/out.txt" 2>"$work/err.txt" &
  game_pid=$!
  wid=
  for _ in $(seq 1 200); do
    wid=$(xdotool search --name '^Quillmarsh$' 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window named Quillmarsh"
  sleep 1
}

hold() {
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
  sleep 0.2
}

# Colour of a pixel of the window, as "r,g,b".
pixel() {
  local geometry x y
  geometry=$(xwininfo -id "$wid")
  x=$(( $(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry") + $1 ))
  y=$(( $(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry") + $2 ))
  import -window root "$work/shot.png"
  convert "$work/shot.png" -format "%[fx:int(255*p{$x,$y}.r+0.5)],%[fx:int(255*p{$x,$y}.g+0.5)],%[fx:int(255*p{$x,$y}.b+0.5)]" info:
}

# Sends WM_DELETE_WINDOW and expects a clean exit.
close_and_check() {
  /usr/bin/python3 "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/../../tools/request_close.py" "$wid"
  for _ in $(seq 1 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "the game did not close ($1)"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=
  [ "$status" -eq 0 ] || fail "exit status $status ($1)"
  if grep -E "ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer" "$work/err.txt"; then
    fail "sanitizer report on standard error ($1)"
  fi
}

start_game
[ "$(pixel 40 40)" = "78,74,78" ] || fail "no title screen"
close_and_check "title"

start_game
hold a 3.5
hold s 2
hold d 2
hold w 2
hold j 2
sleep 2
[ "$(pixel 120 96)" = "222,238,214" ] || fail "no arena"
hold Escape 0.15
[ "$(pixel 120 96)" != "222,238,214" ] || fail "Escape did not pause"
close_and_check "paused"

echo "PASS: closed on the title and while paused with status 0"
