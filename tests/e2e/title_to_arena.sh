#!/usr/bin/env bash
# Plays the real binary from the title screen into the arena: chooses the
# keyboard and binds five keys by holding them, pauses and unpauses, resizes
# the window, checks the picture and closes the window as a window manager
# would. Usage: title_to_arena.sh PATH_TO_QUILLMARSH (run from the repository
# root, where the assets are).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

start_game

# Holds a key down until the window's pixel at (x, y) turns the wanted colour
# (a hold bar has filled), however fast or slow the game runs.
hold_until() {
  local key=$1 x=$2 y=$3 want=$4
  xdotool keydown "$key"
  for _ in $(seq 1 150); do
    [ "$(window_pixel "$x" "$y")" = "$want" ] && break
    sleep 0.1
  done
  xdotool keyup "$key"
  [ "$(window_pixel "$x" "$y")" = "$want" ] || fail "holding $key did not turn ($x, $y) to $want"
  sleep 0.3
}

# The right end of the keyboard panel darkens once the device is chosen, and
# the right end of control row i once that control is bound (window pixels:
# the title is drawn at twice its size). The key held for the device goes on
# to bind Left.
panel=$(window_pixel 580 318)
xdotool keydown a
for _ in $(seq 1 150); do
  [ "$(window_pixel 580 318)" != "$panel" ] && break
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
open_air=$(window_pixel 120 96)
[ "$open_air" = "222,238,214" ] || fail "open air of the arena is $open_air"
wall=$(window_pixel 16 296)
[ "$wall" = "78,74,78" ] || fail "left wall is $wall"

hold Escape 0.3
sleep 0.3
dimmed=$(window_pixel 120 96)
[ "$dimmed" != "$open_air" ] || fail "Escape did not pause"
hold Escape 0.3
sleep 0.3
[ "$(window_pixel 120 96)" = "$open_air" ] || fail "Escape did not unpause"

resize_to_1000x750
close_and_check "in the arena"
echo "PASS: title to arena, pause, resize to 1000x750, closed with status 0"
