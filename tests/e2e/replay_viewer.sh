#!/usr/bin/env bash
# The replay viewer and taking over, through the real binary. Watching the
# victory: Space pauses (the picture holds, under a band with the place), F12
# saves the held pass without the band, comma and period step, Page Down,
# Right and Home move, Enter on the title is refused and watching goes on,
# Space resumes; Enter takes over after a countdown box, the replay's keys
# play live, F5 tries again, and each try is a replay that verifies as taken
# over at the same pass, counted in no record. --take-over and --practice
# refuse with one line and no window; --practice boss takes over the kept
# victory. F5 on the game-over screen of a session tries its wave again; F5
# bound as Jump jumps, live after a takeover, and tries nothing again.
# Usage: replay_viewer.sh PATH_TO_QUILLMARSH (from the repository root).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

export HOME=$work/home  # F12 saves into ~/Pictures/Quillmarsh
mkdir -p "$HOME"
victory=$repo_root/tests/replays/victory.qmreplay
kept=$XDG_DATA_HOME/quillmarsh/replays
records=$XDG_DATA_HOME/quillmarsh/records

# The band's bar (window y 576 to 583 of an 800x600 window) shows the grey of
# the passes to come and the boss's red tick: colours found nowhere in the
# game's picture along that row.
bar_shown() {
  local colours
  colours=$(/usr/bin/convert "$1" -crop 768x1+16+580 +repage -unique-colors txt:-)
  grep -qi '#5A5A5A' <<<"$colours" && grep -qi '#FF0000' <<<"$colours"
}
band_shown() { snap band && bar_shown "$shot"; }
band_gone() { snap band && ! bar_shown "$shot"; }
# The countdown box's cyan bar shrinks towards its left end at window x 100
# (y 304 to 311): x 104 is cyan until its last frame.
box_shown() {
  snap box
  /usr/bin/convert "$shot" -crop 1x16+104+300 +repage -unique-colors txt:- | grep -qi '#00FFFF'
}
box_gone() { ! box_shown; }
# Pixels differing between two pictures, or between regions of them.
differing() { /usr/bin/compare -metric AE "$1" "$2" null: 2>&1 || true; }
# A fresh screenshot ($work/seen.png) differs from $1, or is the same as it.
changed_from() { snap seen && [ "$(differing "$1" "$shot")" != 0 ]; }
same_as() { snap seen && [ "$(differing "$1" "$shot")" = 0 ]; }
# The picture holds over five frames drawn; $work/still.png is it.
picture_still() {
  snap still
  frames_pass || return 1
  same_as "$work/still.png"
}
# Presses a viewer key (read as an event, so a tap is never missed) and waits
# until the picture differs from the one before; keeps it as $work/$2.png.
moves_picture() {
  snap "before_$2"
  cp "$shot" "$work/before.png"
  xdotool key "$1"
  within "$patience" changed_from "$work/before.png" || fail "$1 did not change the picture ($2)"
  cp "$work/seen.png" "$work/$2.png"
}
# Checks the countdown box, the practice title, then live play. A game that
# ended on the key is said at once: a screenshot of a window gone can hang.
countdown_then_live() {
  frames_pass || true
  if game_ended; then wait_for_exit "$1" 1; fail "the game ended with status $ended_with ($1)"; fi
  within "$patience" box_shown || fail "no countdown box ($1)"
  window_named "Quillmarsh practice" || fail "the window is not titled Quillmarsh practice ($1)"
  within "$patience" box_gone || fail "the countdown box did not go ($1)"
}
# The wave has begun in a try: its banner's bar has left the column the
# library watches, nine pixels from its end, and the game has drawn (and, live,
# played) 30 more frames, past the countdown's last few passes.
wave_begun() {
  within "$patience" banner_gone || fail "the wave did not begin ($1)"
  /usr/bin/python3 "$repo_root/tools/frames_drawn.py" "$wid" 30 "$patience" || fail "no frames drawn ($1)"
}
# The replays in the folder $1 taken over ($2: yes) or not (no), one a line.
replays_in() {
  local file
  for file in "$1"/*.qmreplay; do
    [ -e "$file" ] || continue
    if grep -q 'taken over at pass' <(timeout 600 "$game" --verify "$file" 2>/dev/null); then
      [ "$2" = yes ] && echo "$file"
    else
      [ "$2" = no ] && echo "$file"
    fi
  done
  return 0
}
# Verifies $1; its output is then in $work/verify.out.
verifies() {
  local status=0
  timeout 600 "$game" --verify "$1" >"$work/verify.out" 2>"$work/verify.err" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/verify.out"; fail "$(basename "$1") did not verify ($status)"; }
  sanitizer_clean "$work/verify.err" || fail "sanitizer report verifying $(basename "$1")"
}
# The pass a verified try was taken over at, from $work/verify.out, where it
# must be said to come from $1.
taken_over_pass() {
  grep -o "taken over at pass [0-9]* from $1\$" "$work/verify.out" | awk '{print $5}' | grep . ||
    { cat "$work/verify.out"; fail "not said to be taken over from $1"; }
}
records_unchanged() {
  cmp -s "$records" "$work/records.before" || fail "the records file changed ($1)"
  env -u DISPLAY "$game" --records >"$work/records.out" 2>&1 || fail "--records failed ($1)"
  cmp -s "$work/records.out" "$work/records.shown" || { diff "$work/records.shown" "$work/records.out"; fail "--records changed ($1)"; }
}

# Records of the death-restart replay alone, kept.
mkdir -p "$kept"
cp "$repo_root/tests/replays/death-restart.qmreplay" "$kept/2026-12-14_10-00-00.qmreplay"
env -u DISPLAY "$game" --rebuild-records >"$work/rebuild.out" 2>&1 || { cat "$work/rebuild.out"; fail "--rebuild-records"; }
cp "$records" "$work/records.before"
env -u DISPLAY "$game" --records >"$work/records.shown" 2>&1 || fail "--records failed"

# 1. Refusals: status 2, the line on standard error and nothing else (a usage
# error's followed by the usage), nothing on standard output, no window. The
# times are the replay's: the title screen, past its end. Those that need no
# display say the same without one; --take-over finds its pass once the
# display is known to be there, and says status 1 without one.
refusals=(
  "display|line|--replay $victory --take-over 0:01|quillmarsh: Cannot take over there: the replay's controls are not bound yet (the title screen)."
  "display|line|--replay $victory --take-over 9:00|quillmarsh: Cannot take over at 9:00.0: the replay is only 8:47.4 long."
  "none|usage|--replay $victory --take-over 1:xx|quillmarsh: option '--take-over' takes seconds (95, 95.5) or minutes and seconds (1:35), not '1:xx'"
  "none|usage|--replay $victory --take-over 5 --speed 70|quillmarsh: option '--speed' does not go with --take-over (a replay plays at the speed it was recorded at)"
  "none|line|--practice 7|quillmarsh: No kept run reached wave 7: play one that does, then practise it."
)
for refusal in "${refusals[@]}"; do
  IFS='|' read -r needs kind args line <<<"$refusal"
  status=0
  # shellcheck disable=SC2086  # the arguments hold no blanks
  windows_made_by "$work/made" "$game" $args >"$work/refused.out" 2>"$work/refused.err" || status=$?
  [ "$status" -eq 2 ] || { cat "$work/refused.err"; fail "$args: status $status, not 2"; }
  [ ! -s "$work/refused.out" ] || { cat "$work/refused.out"; fail "$args: something on standard output"; }
  [ "$(head -n 1 "$work/refused.err")" = "$line" ] || { cat "$work/refused.err"; fail "$args: not '$line'"; }
  rest=$(tail -n +2 "$work/refused.err")
  [ -z "$rest" ] || [[ "$kind" == usage && "$rest" == "usage: quillmarsh "* ]] ||
    { cat "$work/refused.err"; fail "$args: more than the line"; }
  [ "$(cat "$work/made")" = 0 ] || fail "$args: $(cat "$work/made") windows made"
  sanitizer_clean "$work/refused.err" || fail "$args: sanitizer report"
  cp "$work/refused.err" "$work/with_display.err"
  without=0
  # shellcheck disable=SC2086
  env -u DISPLAY "$game" $args >"$work/refused.out" 2>"$work/refused.err" || without=$?
  if [ "$needs" = none ]; then
    [ "$without" -eq 2 ] && [ ! -s "$work/refused.out" ] && cmp -s "$work/refused.err" "$work/with_display.err" ||
      { cat "$work/refused.out" "$work/refused.err"; fail "$args without a display: status $without, other output"; }
  else
    [ "$without" -eq 1 ] || { cat "$work/refused.err"; fail "$args without a display: status $without, not 1"; }
  fi
  echo "refused: $args: $line"
done

# 2. Watching the victory: Space pauses on the title; Page Down to wave 1's
# countdown, whose bar shrinks every pass, so that each step shows.
window_title="Quillmarsh replay" start_game --replay "$victory"
xdotool key space
within "$patience" band_shown || fail "Space showed no band"
within "$patience" picture_still || fail "the paused picture did not hold"
moves_picture Next wave1
within "$patience" picture_still || fail "the picture moved to did not hold"
bar_shown "$work/still.png" || fail "no band while paused at wave 1"
# F12 saves the held pass: the window's picture above the band, and no band.
xdotool key F12
within "$patience" grep -q '^Screenshot saved: ' "$work/out.txt" || { cat "$work/out.txt"; fail "F12 saved nothing while paused"; }
png=$(sed -n 's/^Screenshot saved: //p' "$work/out.txt")
[ "$(identify -format %wx%h "$png")" = 800x600 ] || fail "the screenshot is $(identify -format %wx%h "$png")"
[ "$(differing "${png}[800x540+0+0]" "$work/still.png[800x540+0+0]")" = 0 ] || fail "the screenshot is not the held picture"
! bar_shown "$png" || fail "the screenshot shows the band"
[ "$(differing "${png}[800x56+0+544]" "$work/still.png[800x56+0+544]")" != 0 ] || fail "the window shows no band over the screenshot's bottom"
# The line about it is up in the window for a few seconds: the steps below
# compare pictures, so they wait until it has gone.
within "$patience" message_gone || fail "the screenshot's line stayed up in the window"
cp "$work/still.png" "$work/paused.png"
moves_picture period step_forward
moves_picture comma step_back
[ "$(differing "$work/step_back.png" "$work/paused.png")" = 0 ] || fail "a step forward and back is not the pass paused at"
moves_picture Next wave2
moves_picture Right five_seconds_on
moves_picture Home first_pass
# Enter on the title is refused; watching goes on, and Space resumes it.
xdotool key Return
within "$patience" grep -qxF "quillmarsh: Take over refused: the replay's controls are not bound yet at this pass." "$work/err.txt" ||
  { cat "$work/err.txt"; fail "Enter on the title: no refusal"; }
window_named "Quillmarsh replay" || fail "the refused takeover changed the title"
within "$patience" message_gone || fail "the refusal stayed up in the window"
moves_picture space resumed
within "$patience" changed_from "$work/resumed.png" || fail "the resumed picture did not move on"
within "$patience" band_gone || fail "the band stayed after resuming"
echo "watched: paused, stepped, moved, screenshot without the band, refused on the title, resumed"

# 3. Enter, paused at wave 1's countdown: the countdown box, then live with
# the replay's keys (A D W J S); d walks the player right. Live until the wave
# begins (a run would count there), then F5: the box again.
xdotool key Next
within "$patience" band_shown || fail "Page Down showed no band"
xdotool key space
within "$patience" picture_still || fail "Space did not pause at wave 1"
xdotool key Return
countdown_then_live "Enter"
wait_until_standing "taken over"
from=${last_place% *}
right_of_start() { snap walking && place=$(hood_place) && [ -n "$place" ] && [ "${place% *}" -gt "$from" ]; }
hold_until_true d right_of_start || fail "d did not walk the player right after the takeover"
wave_begun "the first try"
xdotool key F5
countdown_then_live "F5"
close_and_check "in a try"
tries=$(replays_in "$kept" yes)
[ "$(grep -c . <<<"$tries")" -eq 2 ] || fail "not two tries kept: $tries"
passes=() began=
for try in $tries; do
  verifies "$try"
  passes+=("$(taken_over_pass victory.qmreplay)")
  began+=$(awk -v from="${passes[-1]}" '/^wave 1 began at pass/ && $NF > from {print "yes"}' "$work/verify.out")
done
[ "${passes[0]}" = "${passes[1]}" ] || fail "the tries were taken over at passes ${passes[*]}"
[ -n "$began" ] || fail "wave 1 did not begin in a try"
records_unchanged "after two tries"
echo "taken over: two tries from pass ${passes[0]}, verified; the records as they were"

# 4. --practice boss, the victory kept: its boss countdown, taken over.
cp "$victory" "$kept/2026-12-15_17-30-05.qmreplay"
before=$(replays_in "$kept" yes)
window_title="Quillmarsh practice" start_game --practice boss
countdown_then_live "--practice boss"
close_and_check "in practice"
practice=$(comm -13 <(sort <<<"$before") <(replays_in "$kept" yes | sort))
verifies "$practice"
pass=$(taken_over_pass 2026-12-15_17-30-05.qmreplay)
# The victory's wave 9 begins at pass 25002, the boss at 29167.
[ "$pass" -gt 25002 ] && [ "$pass" -lt 29167 ] || fail "practice took over at pass $pass, not the boss's countdown"
records_unchanged "after practice"
echo "practice boss: taken over at pass $pass"

# 5. A session of the player's own, killed by the zombies where they come in
# by the right wall; F5 on the game-over screen takes its wave over.
export XDG_DATA_HOME=$work/own
dead() { snap dead && pixel_is 4 4 0,0,0; }
game_over() { snap dark && [ "$(px 120 96)" = 0,0,0 ] && [ "$(px 680 96)" = 0,0,0 ]; }
start_game
bind_controls a s d w j
take_projectile "own session"
hold d 2.5
round=0
until dead; do
  [ "$round" -lt 3000 ] || fail "the player was not killed by the right wall"
  round=$((round + 1))
  case $((round % 4)) in 0) hold w 0.25 ;; 1) hold a 0.12 ;; *) hold d 0.3 ;; esac
done
within "$patience" game_over || fail "the game-over darkness did not close in"
xdotool key F5
countdown_then_live "F5 on the game-over screen"
wave_begun "the try of the game-over screen"
close_and_check "in the wave tried again"
own=$(replays_in "$XDG_DATA_HOME/quillmarsh/replays" no)
[ "$(grep -c . <<<"$own")" -eq 1 ] || fail "not one session kept: $own"
verifies "$own"
grep -q '^death in wave' "$work/verify.out" || { cat "$work/verify.out"; fail "no death in the session"; }
death=$(awk '/^death in wave/ {print $NF}' "$work/verify.out")
# The passes at which the wave before the death's, and the death's, began.
read -r earlier began < <(awk -v death="$death" '/^wave [0-9]+ began at pass/ && $NF < death {earlier = began; began = $NF}
  END {print earlier + 0, began}' "$work/verify.out")
try=$(replays_in "$XDG_DATA_HOME/quillmarsh/replays" yes)
verifies "$try"
pass=$(taken_over_pass "$(basename "$own")")
[ "$pass" -gt "$earlier" ] && [ "$pass" -lt "$began" ] ||
  fail "the wave was taken over at pass $pass, not in the countdown before pass $began (death at $death)"
env -u DISPLAY "$game" --records >"$work/own_records.out" 2>&1 || fail "--records of the own session"
grep -qE '^runs started +1( |$)' "$work/own_records.out" && grep -qE '^deaths +1( |$)' "$work/own_records.out" ||
  { cat "$work/own_records.out"; fail "the records do not count the one run"; }
echo "game over: F5 took the wave over at pass $pass (it began at $began, death at $death); one run counted"

# 6. F5 bound as Jump: live after a takeover of that session, it jumps and
# tries nothing again. The session ends with its player standing.
export XDG_DATA_HOME=$work/bound
start_game
bind_controls a s d F5 j
wait_until_landed "F5 bound as Jump"
close_and_check "with F5 bound"
session=$(replays_in "$XDG_DATA_HOME/quillmarsh/replays" no)
verifies "$session"
# Ten passes before its end, the landing was over.
when=$(awk '/^passes/ {printf "%.3f", ($2 - 10) / 60}' "$work/verify.out")
window_title="Quillmarsh practice" start_game --replay "$session" --take-over "$when"
countdown_then_live "--take-over $when"
wait_until_standing "taken over with F5 bound"
hold_until_true F5 player_off_the_ground || fail "F5 bound as Jump did not jump"
box_gone || fail "F5 bound as Jump showed the countdown box"
close_and_check "after F5 bound as Jump"
[ "$(replays_in "$XDG_DATA_HOME/quillmarsh/replays" yes | grep -c .)" -eq 1 ] || fail "F5 bound as Jump made another try"
echo "PASS: the viewer's keys, screenshots while paused, takeovers, tries, practice, F5 on the game-over screen and bound as Jump"
