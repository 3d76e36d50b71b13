#!/usr/bin/env bash
# Plays the real binary from the title screen into the arena: chooses the
# keyboard and binds five keys by holding them, pauses and unpauses, resizes
# the window, checks the picture and closes the window as a window manager
# would. Usage: title_to_arena.sh PATH_TO_QUILLMARSH (run from the repository
# root, where the assets are).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

start_game

bind_controls a s d w j
# World (60, 50) of the arena: open air, shown at (120, 96) of the 800x600 window.
# On the title screen the same spot is stone.
open_air=$(window_pixel 120 96)
[ "$open_air" = "222,238,214" ] || fail "open air of the arena is $open_air"
wall=$(window_pixel 16 296)
[ "$wall" = "78,74,78" ] || fail "left wall is $wall"

press_until Escape pixel_is_not 120 96 "$open_air" || fail "Escape did not pause"
press_until Escape pixel_is 120 96 "$open_air" || fail "Escape did not unpause"

resize_to_1000x750
close_and_check "in the arena"
echo "PASS: title to arena, pause, resize to 1000x750, closed with status 0"
