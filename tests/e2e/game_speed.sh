#!/usr/bin/env bash
# The game speed on the real binary: game_speed in the settings and --speed on
# the command line (which wins) set it, a slower game says so in its window's
# title, and a speed the game does not offer in the settings is reported and
# leaves full speed. A session at 50 % is recorded with its speed: --verify
# names it, and so does the window of the replay being watched, whatever the
# settings say (--speed beside --replay is refused: command_line.sh).
# Usage: game_speed.sh PATH_TO_QUILLMARSH
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

settings=$XDG_CONFIG_HOME/quillmarsh/settings.ini
mkdir -p "$(dirname "$settings")"

# window_title is a regular expression: its brackets are escaped.
printf 'game_speed = 70\n' >"$settings"
window_title="Quillmarsh \\(70 % speed\\)" start_game --no-record
close_and_check "at 70 % from the settings"

window_title="Quillmarsh" start_game --no-record --speed 100
close_and_check "--speed 100 over the settings' 70"

printf 'game_speed = 75\n' >"$settings"
window_title="Quillmarsh" start_game --no-record
grep -qx "quillmarsh: $settings line 1: game_speed must be 50, 60, 70, 80, 90 or 100, not \"75\"; using the default, 100" \
  "$work/err.txt" || { cat "$work/err.txt"; fail "no message about the speed not offered"; }
close_and_check "with a speed not offered in the settings"

window_title="Quillmarsh \\(50 % speed\\)" start_game --speed 50
close_and_check "at 50 % from the command line"
recorded=("$XDG_DATA_HOME"/quillmarsh/replays/*.qmreplay)
[ "${#recorded[@]}" -eq 1 ] && [ -f "${recorded[0]}" ] || fail "no replay recorded at 50 %"
status=0
"$game" --replay "${recorded[0]}" --verify >"$work/verify.out" 2>"$work/err.txt" || status=$?
[ "$status" -eq 0 ] || { cat "$work/verify.out"; fail "--verify of the 50 % replay exited $status"; }
[ "$(grep -A1 '^passes [0-9]*$' "$work/verify.out" | sed -n 2p)" = "speed 50 %" ] || { cat "$work/verify.out"; fail "--verify did not name the speed"; }
printf 'game_speed = 70\n' >"$settings"
window_title="Quillmarsh replay \\(50 % speed\\)" start_game --replay "${recorded[0]}"
close_and_check "watching the 50 % replay"

echo "PASS: game_speed and --speed set the speed, the title shows it, a speed not offered is reported;"
echo "      a replay at 50 % keeps its speed"
