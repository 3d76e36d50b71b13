#!/usr/bin/env bash
# Closes the real binary as a window manager would, once on the title screen
# and once while the game is paused: each time the program must end with
# status 0 and, in the sanitizer build, print no report.
# Usage: close_requests.sh PATH_TO_QUILLMARSH (from the repository root).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

start_game
[ "$(window_pixel 40 40)" = "78,74,78" ] || fail "no title screen"
close_and_check "title"

start_game
bind_controls a s d w j
press_until Escape pixel_is_not 120 96 "222,238,214" || fail "Escape did not pause"
close_and_check "paused"

echo "PASS: closed on the title and while paused with status 0"
