#!/usr/bin/env bash
# Pacing on the real binary under Xvfb, which reports no refresh rate (and
# whose GL driver has no vertical sync): the game runs by the clock as it
# always has. --pacing vsync says in one line that it cannot and plays on; a
# pacing the game has not is refused on the command line and reported in the
# settings; QUILLMARSH_PRESENT_LOG writes one line per frame shown, the passes
# and the times increasing, about 60 frames a second.
# Usage: pacing.sh PATH_TO_QUILLMARSH
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

settings=$XDG_CONFIG_HOME/quillmarsh/settings.ini
mkdir -p "$(dirname "$settings")"
log=$work/present.log

# No option: nothing said of the pacing, and the log of 240 frames or more.
QUILLMARSH_PRESENT_LOG=$log start_game --no-record
/usr/bin/python3 "$repo_root/tools/frames_drawn.py" "$wid" 240 "$patience" || fail "the game did not draw 240 frames"
close_and_check "logging the frames shown"
! grep -q '^Pacing' "$work/out.txt" || { cat "$work/out.txt"; fail "the pacing was said without --pacing"; }
[ -f "$log" ] || fail "no present log at $log"
ls "$work" | grep -q 'present.log.partial' && fail "the log's temporary file was left behind"
awk '
  NF != 2 || $1 !~ /^[0-9]+$/ || $2 !~ /^[0-9]+$/ { print "not PASS NANOSECONDS: " $0; bad = 1; exit }
  NR > 1 && $1 != pass + 1 { print "pass " $1 " after " pass; bad = 1; exit }
  NR > 1 && $2 <= time { print "time " $2 " not after " time; bad = 1; exit }
  NR == 1 { first = $2; if ($1 != 1) { print "the first frame shows pass " $1; bad = 1; exit } }
  { pass = $1; time = $2 }
  END {
    if (bad) exit 1
    if (NR < 240) { print NR " lines for 240 frames drawn or more"; exit 1 }
    rate = (NR - 1) / ((time - first) / 1e9)
    printf "present log: %d frames, %.2f a second\n", NR, rate
    if (rate < 50 || rate > 70) { print "not about 60 frames a second"; exit 1 }
  }' "$log" || fail "the present log is not one increasing line per frame at about 60 a second"

# vsync asked for where it cannot be had: said once on each stream's side,
# in the window too, and the game plays on by the clock.
start_game --no-record --pacing vsync
grep -qx "Pacing: the clock's (no refresh rate found)" "$work/out.txt" ||
  { cat "$work/out.txt"; fail "--pacing vsync did not say the pacing chosen"; }
[ "$(grep -c '^quillmarsh: .*vertical sync' "$work/err.txt")" -eq 1 ] &&
  grep -qx "quillmarsh: Cannot pace by vertical sync: no refresh rate found; the clock paces the game" "$work/err.txt" ||
  { cat "$work/err.txt"; fail "--pacing vsync did not say once that it cannot"; }
within "$patience" message_shown || fail "--pacing vsync said nothing in the window"
frames_pass || fail "the game stopped drawing with --pacing vsync"
close_and_check "with --pacing vsync"

# A pacing the game has not: a usage error, as any bad value.
status=0
"$game" --pacing bogus >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 2 ] || fail "--pacing bogus exited $status, not 2"
[ "$(head -n 1 "$work/err.txt")" = "quillmarsh: option '--pacing' takes auto, vsync, vrr or off, not 'bogus'" ] ||
  { cat "$work/err.txt"; fail "--pacing bogus was not refused in one line"; }

# ...and in the settings, reported with its line and left at auto; a log that
# cannot be written is said once, and the game plays on.
printf 'pacing = sometimes\n' >"$settings"
QUILLMARSH_PRESENT_LOG=$work/no-such-folder/present.log start_game --no-record
grep -qx "quillmarsh: $settings line 1: pacing must be auto, vsync, vrr or off, not \"sometimes\"; using the default, auto" \
  "$work/err.txt" || { cat "$work/err.txt"; fail "no message about the pacing the game has not"; }
[ "$(grep -c '^quillmarsh: Present log not written: ' "$work/err.txt")" -eq 1 ] ||
  { cat "$work/err.txt"; fail "the log that cannot be written was not said once"; }
frames_pass || fail "the game stopped drawing with a log it cannot write"
close_and_check "with a bad pacing setting and a log it cannot write"
[ ! -e "$work/no-such-folder" ] || fail "the log's folder was made"

echo "PASS: by the clock under Xvfb; --pacing vsync says it cannot and plays on; bad pacings refused and reported;"
echo "      the present log has one increasing line per frame, about 60 a second"
