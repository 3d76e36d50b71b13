#!/usr/bin/env bash
# What the game says on the terminal it says in the window too, and a try
# says it is practice, through the real binary. Enter at the first pass of a
# watched replay is refused on the standard error and in a strip over the
# top of the picture, which goes again a few seconds later; --take-over of a
# gamepad replay with no gamepad connected says its refusal once, in both
# places; F12 while a line is up saves the picture without it, playing and
# paused; a try is marked PRACTICE in the window, not in its screenshot; a
# session of the player's own is never marked; a watched replay's verdict,
# verified or desynchronised, is up in the window as it ends.
# Usage: window_messages.sh PATH_TO_QUILLMARSH (from the repository root).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

export HOME=$work/home  # F12 saves into ~/Pictures/Quillmarsh
mkdir -p "$HOME"
victory=$repo_root/tests/replays/victory.qmreplay
# death-restart is played with a gamepad, which Xvfb has not.
gamepad_replay=$repo_root/tests/replays/death-restart.qmreplay

differing() { /usr/bin/compare -metric AE "$1" "$2" null: 2>&1 || true; }
# A one-line message's strip is the top 20 rows of the 800x600 window.
strip=800x20+0+0
below=800x580+0+20
strip_differs_from() { snap now && [ "$(differing "$1[$strip]" "$shot[$strip]")" != 0 ]; }
strip_same_as() { snap now && [ "$(differing "$1[$strip]" "$shot[$strip]")" = 0 ]; }
letters_in_strip() { /usr/bin/convert "$1" -crop "$strip" +repage -unique-colors txt:- | grep -qi '#FFFFFF'; }
# The PRACTICE mark's ink (255, 200, 60) in the picture's bottom left corner.
marked() { /usr/bin/convert "$1" -crop 82x18+4+578 +repage -unique-colors txt:- | grep -qi '#FFC83C'; }
marked_now() { snap mark && marked "$shot"; }
# The picture holds over five frames drawn; $work/still.png is it.
picture_still() {
  snap still
  frames_pass || return 1
  snap still_again && [ "$(differing "$work/still.png" "$shot")" = 0 ]
}
png_pixel() {
  /usr/bin/convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:
}
# The times $1 is said as an error line.
errors_said() { grep -cxF "quillmarsh: $1" "$work/err.txt" || true; }
error_said() { [ "$(errors_said "$1")" -ge 1 ]; }
# Presses F12 and waits for its line, the $1-th "Screenshot saved: " of the
# game started last; sets `png`.
shot_taken() {
  xdotool key F12
  within "$patience" shots_said "$1" || { cat "$work/out.txt" "$work/err.txt"; fail "no screenshot $1 said"; }
  png=$(sed -n 's/^Screenshot saved: //p' "$work/out.txt" | sed -n "$1p")
}
shots_said() { [ "$(grep -c '^Screenshot saved: ' "$work/out.txt")" -ge "$1" ]; }
# The countdown box's cyan bar, as replay_viewer.sh finds it.
box_shown() {
  snap box
  /usr/bin/convert "$shot" -crop 1x16+104+300 +repage -unique-colors txt:- | grep -qi '#00FFFF'
}
box_gone() { ! box_shown; }

# 1. Enter at the first pass of the victory, watched and paused there: the
# refusal on the standard error and over the picture, the rest of the
# picture as it was; a few seconds on, the picture as before the key.
window_title="Quillmarsh replay" start_game --replay "$victory"
xdotool key space
within "$patience" picture_still || fail "Space did not pause the replay"
xdotool key Home
within "$patience" picture_still || fail "the first pass did not hold"
cp "$work/still.png" "$work/first_pass.png"
! marked "$work/first_pass.png" || fail "PRACTICE while watching"
refusal="Take over refused: the replay's controls are not bound yet at this pass."
xdotool key Return
within "$patience" error_said "$refusal" || { cat "$work/err.txt"; fail "Enter on the title: no refusal on the standard error"; }
within "$patience" strip_differs_from "$work/first_pass.png" || fail "Enter on the title: nothing said in the window"
letters_in_strip "$shot" || fail "no letters in the window's strip"
[ "$(differing "$work/first_pass.png[$below]" "$shot[$below]")" = 0 ] || fail "the refusal changed the picture below its strip"
cp "$shot" "$work/refused_in_window.png"
within "$patience" strip_same_as "$work/first_pass.png" || fail "the refusal stayed up in the window"
! grep -qF "$refusal" "$work/out.txt" || fail "the refusal on the standard output"
window_named "Quillmarsh replay" || fail "the refused takeover changed the title"
close_and_check "after Enter on the title"
echo "Enter on the title: said on the standard error and in the window's strip, gone again"

# The top-left corner of a screenshot is the game's own: the arena's stone,
# or its paper where the camera's shake has moved the arena off the corner;
# under the window's line it would be darker than either.
game_corner() { local c; c=$(png_pixel "$1" 2 2); [ "$c" = "$stone" ] || [ "$c" = "$paper" ]; }

# 2. --take-over of the gamepad replay, no gamepad connected: the viewer
# opens, watching; the refusal said once, in both places. F12 while the line
# is up, playing, then paused: each picture without the line, which the
# window shows over it.
refusal="Take over refused: the replay's gamepad 0 is not connected."
window_title="Quillmarsh replay" start_game --replay "$gamepad_replay" --take-over 0:30
within "$patience" error_said "$refusal" || { cat "$work/err.txt"; fail "--take-over: no refusal on the standard error"; }
within "$patience" message_shown || fail "--take-over: the refusal is not up in the window"
letters_in_strip "$shot" || fail "--take-over: no letters in the window's strip"
! marked "$shot" || fail "PRACTICE after a refused takeover"
shot_taken 1
game_corner "$png" || fail "the screenshot holds the window's line"
within "$patience" message_shown || fail "the screenshot is not said in the window"
xdotool key space
within "$patience" picture_still || fail "Space did not pause the replay"
shot_taken 2
snap after_shot
game_corner "$png" || fail "the paused screenshot holds the window's line"
[ "$(px 2 2)" != "$stone" ] || fail "no line up in the window over the paused screenshot"
# Between the line, three lines at most (52 rows), and the viewer's band (from row 544).
[ "$(differing "${png}[800x480+0+60]" "$shot[800x480+0+60]")" = 0 ] || fail "the paused screenshot is not the held picture"
[ "$(differing "${png}[$strip]" "$shot[$strip]")" != 0 ] || fail "the paused screenshot is the window with its line"
within "$patience" message_gone || fail "the screenshot's line stayed up in the window"
[ "$(errors_said "$refusal")" -eq 1 ] || { cat "$work/err.txt"; fail "the refusal was not said once"; }
close_and_check "after a refused --take-over"
echo "--take-over refused: said once, in the window too; screenshots playing and paused without the line"

# 3. A try: PRACTICE in the window's corner through the countdown and live
# play, and not in its screenshot.
window_title="Quillmarsh practice" start_game --replay "$victory" --take-over 0:40
within "$patience" marked_now || fail "no PRACTICE mark over the countdown"
within "$patience" box_gone || fail "the countdown box did not go"
marked_now || fail "no PRACTICE mark in live play"
shot_taken 1
! marked "$png" || fail "the screenshot holds the PRACTICE mark"
game_corner "$png" || fail "the try's screenshot holds the window's line"
marked_now || fail "no PRACTICE mark after the screenshot"
close_and_check "in a try"
echo "try: PRACTICE over the countdown and live play, not in the screenshot"

# 4. A session of the player's own: no mark, on the title or in the arena.
# Its replay is kept apart from the try's.
export XDG_DATA_HOME=$work/own
start_game
snap own_title
! marked "$shot" || fail "PRACTICE on the title of a session of the player's own"
bind_controls a s d w j
wait_until_landed "a session of the player's own"
! marked "$shot" || fail "PRACTICE in a session of the player's own"
close_and_check "in a session of the player's own"
echo "own session: no PRACTICE mark"

# 5. That session watched to its end, and a copy of it that desynchronises
# there: each verdict on the standard output and in the window, over the
# replay's last picture.
sessions=("$XDG_DATA_HOME"/quillmarsh/replays/*.qmreplay)
[ ${#sessions[@]} -eq 1 ] && [ -f "${sessions[0]}" ] || fail "not one replay of the session kept: ${sessions[*]}"
session=${sessions[0]}
desynchronised_copy "$session" "$work/changed.qmreplay"
for watched in "$session" "$work/changed.qmreplay"; do
  window_title="Quillmarsh replay" start_game --replay "$watched"
  within "$patience" grep -q '^replay \(verified\|desynchronised\)' "$work/out.txt" ||
    { cat "$work/out.txt"; fail "$(basename "$watched"): no verdict"; }
  verdict=$(grep '^replay \(verified\|desynchronised\)' "$work/out.txt")
  within "$patience" message_shown || fail "$(basename "$watched"): the verdict is not up in the window"
  letters_in_strip "$shot" || fail "$(basename "$watched"): no letters in the window's strip"
  close_and_check "after the verdict of $(basename "$watched")"
  echo "watched $(basename "$watched"): $verdict, in the window too"
done
case $verdict in "replay desynchronised"*) ;; *) fail "the changed copy did not desynchronise: $verdict" ;; esac
echo "PASS: refusals, screenshots and verdicts said in the window, the line never in a screenshot, PRACTICE over a try alone"
