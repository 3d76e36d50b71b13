#!/usr/bin/env bash
# The settings file on the real binary: a resized window is remembered for the
# next start, fullscreen too, a file with a line the game cannot read is
# reported and never rewritten, and the options of one session are never
# written back. Usage: settings.sh PATH_TO_QUILLMARSH
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

settings=$XDG_CONFIG_HOME/quillmarsh/settings.ini

# A first start writes nothing until something is changed; a resize is kept.
start_game
[ ! -e "$settings" ] || fail "settings written before anything changed"
resize_to_1000x750
close_and_check "after a resize"
grep -qx 'window_width = 1000' "$settings" && grep -qx 'window_height = 750' "$settings" ||
  { cat "$settings"; fail "the new size was not remembered"; }
start_game
[ "$(window_size)" = "1000x750" ] || fail "the next start opened at $(window_size)"
close_and_check "at the remembered size"

# A hand-edited file: its comment stays, and fullscreen is taken from it.
sed -i 's/^fullscreen = off$/# my own note\nfullscreen = on/' "$settings"
start_game
[ "$(window_size)" = "1280x1024" ] || fail "fullscreen = on opened at $(window_size)"
close_and_check "started in fullscreen"
grep -qx '# my own note' "$settings" || fail "the player's comment was lost"

# A line the game cannot read: said on standard error with its line number,
# and the file is left exactly as it was even though the window changes size.
sed -i 's/^fullscreen = on$/fullscreen = off/' "$settings"
printf 'colour = blue\n' >>"$settings"
cp "$settings" "$work/before.ini"
start_game
grep -qx "quillmarsh: $settings line [0-9]*: unknown setting \"colour\"" "$work/err.txt" ||
  { cat "$work/err.txt"; fail "no message about the bad line"; }
! grep -q 'unknown setting' "$work/out.txt" || fail "the bad line said on standard output"
xdotool windowsize "$wid" 800 600
within "$patience" window_size_is 800x600 || fail "the window did not shrink to 800x600"
close_and_check "with a bad line"
cmp -s "$settings" "$work/before.ini" || fail "a file with a bad line was rewritten"
echo "--- what the game said:"; cat "$work/err.txt"

# Options are for one session: with nothing changed in the window nothing is
# written, and a resize keeps the new size but none of the options.
rm -f "$settings"
one_session=(--no-record --no-shake --reduce-flashing --speed 70 --pacing off)
window_title="Quillmarsh \\(70 % speed\\)" start_game "${one_session[@]}" --fullscreen
within "$patience" window_size_is 1280x1024 || fail "--fullscreen opened at $(window_size)"
close_and_check "with options, nothing changed"
[ ! -e "$settings" ] || { cat "$settings"; fail "options of one session were written to the settings"; }
window_title="Quillmarsh \\(70 % speed\\)" start_game "${one_session[@]}"
resize_to_1000x750
close_and_check "resized, with options"
for line in 'window_width = 1000' 'window_height = 750' 'fullscreen = off' 'screen_shake = on' 'flashing = full' \
  'game_speed = 100' 'pacing = auto'; do
  grep -qx "$line" "$settings" || { cat "$settings"; fail "after a resize with options, no line '$line'"; }
done
echo "PASS: size and fullscreen remembered, comments kept, a bad line reported and left alone, options never kept"
