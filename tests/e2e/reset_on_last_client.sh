#!/usr/bin/env bash
# A display server that resets when its last client leaves (xvfb-run's default,
# xinit) refuses connections during the reset, and the window library aborts
# the process when its own connection is refused. The game keeps a connection
# open from its display check on, so the server never sees its last client
# leave while the game starts: on a stand-in display that refuses the first
# connection after its last client has gone, the game reaches its title screen
# and closes with status 0.
# Usage: reset_on_last_client.sh PATH_TO_QUILLMARSH
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

start_stand_in_display

# The stand-in refuses as it should: a client comes and goes, the next one is
# turned away, the one after is let in.
DISPLAY=:$stand_in xdpyinfo >/dev/null 2>&1 || fail "the stand-in display lets no client in"
DISPLAY=:$stand_in xdpyinfo >/dev/null 2>&1 && fail "the stand-in display did not refuse after its last client left"
grep -q refused "$work/stand_in_err.txt" || fail "the stand-in display did not note the refusal"

game_display=:$stand_in start_game --no-record
# The title screen's stone, left of the light shaft and above the pictures.
title_shown() {
  local spot
  for spot in "100 300" "370 30" "40 560"; do
    [ "$(window_pixel $spot)" = "78,74,78" ] || return 1
  done
}
within "$patience" title_shown || fail "no title screen through the stand-in display"
close_and_check "on the title screen, shown through the stand-in display"
[ "$(grep -c refused "$work/stand_in_err.txt")" -eq 1 ] ||
  fail "a connection of the game was refused: $(cat "$work/stand_in_err.txt")"
echo "PASS: through a display that resets on its last client, the title screen and status 0"
