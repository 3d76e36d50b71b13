#!/usr/bin/env bash
# --list-replays through the real binary, with no display: a folder with a
# victory, a death, an interrupted and a taken-over replay and a damaged one
# is listed a line each, newest first by the time their names give (their
# files' times say the opposite), aligned, with the damaged file's reason on
# its line and the folder last; a second listing reads what the first found
# instead of playing the replays again; an empty or missing folder is one
# line; a damaged facts file is said once and left as it is; Ctrl+C stops
# it. Sessions played through the window (one closed, one killed and taken in
# at the next start) are remembered as they are saved and listed without a
# playback, as a check finds them; a session beside a damaged facts file
# says so once and leaves it as it is. Every other option beside it is
# refused.
# Usage: list_replays.sh PATH_TO_QUILLMARSH (from the repository root).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

replays=$XDG_DATA_HOME/quillmarsh/replays
facts=$XDG_DATA_HOME/quillmarsh/replay-facts
mark=$repo_root/tests/e2e/lib/mark_replay.py
victory=$repo_root/tests/replays/victory.qmreplay
death=$repo_root/tests/replays/death-restart.qmreplay

list() {
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$game" --list-replays "$@" >"$work/out.txt" 2>"$work/err.txt" || status=$?
  sanitizer_clean "$work/err.txt" || fail "--list-replays $*: sanitizer report"
}
# Fails unless the listing printed exactly the lines given.
expect_listing() {
  printf '%s\n' "$@" >"$work/expected.txt"
  diff "$work/expected.txt" "$work/out.txt" >"$work/diff.txt" || { cat "$work/diff.txt"; fail "the listing differs"; }
}

# 1. No folder yet, then an empty one: one line, status 0.
list
[ "$status" -eq 0 ] || fail "no folder: status $status"
expect_listing "no replays yet in $replays"
mkdir -p "$replays"
list
[ "$status" -eq 0 ] || fail "an empty folder: status $status"
expect_listing "no replays yet in $replays"
[ -e "$facts" ] && fail "an empty folder left a facts file"

# 2. The five, each file older than the one its name says came before it;
# the death was played at 70 % of the speed.
python3 "$mark" "$death" "$replays/2027-01-02_08-15-00.qmreplay" speed 70
head -c 300 "$victory" >"$replays/2027-01-03_21-40-00.qmreplay"
python3 "$mark" "$death" "$replays/2027-01-04_09-00-00-2.qmreplay" interrupted
python3 "$mark" "$victory" "$replays/2027-01-04_09-00-00-10.qmreplay" taken-over 31184 2027-01-05_18-30-05.qmreplay
cp "$victory" "$replays/2027-01-05_18-30-05.qmreplay"
modified=1800000000
for name in 2027-01-05_18-30-05 2027-01-04_09-00-00-10 2027-01-04_09-00-00-2 2027-01-03_21-40-00 2027-01-02_08-15-00; do
  touch -d "@$modified" "$replays/$name.qmreplay"
  modified=$((modified + 3600))
done
[ "$(ls -t "$replays" | head -n 1)" = 2027-01-02_08-15-00.qmreplay ] || fail "the oldest name is not the newest file"
listing=(
  "replay                           date                 length  furthest stage                   speed  notes"
  "2027-01-05_18-30-05.qmreplay     2027-01-05 18:30:05  8:47    victory, score 1100, time 499 s  100 %"
  "2027-01-04_09-00-00-10.qmreplay  2027-01-04 09:00:00  8:47    victory, score 1100, time 499 s  100 %  taken over at pass 31184 from 2027-01-05_18-30-05.qmreplay"
  "2027-01-04_09-00-00-2.qmreplay   2027-01-04 09:00:00  3:16    wave 4                           100 %  interrupted"
  "2027-01-03_21-40-00.qmreplay     2027-01-03 21:40:00  the replay is truncated: 300 of its 6174 bytes are there"
  "2027-01-02_08-15-00.qmreplay     2027-01-02 08:15:00  4:40    wave 4                           70 %"
  "kept in $replays"
)
list
[ "$status" -eq 0 ] || { cat "$work/out.txt" "$work/err.txt"; fail "the listing: status $status"; }
expect_listing "${listing[@]}"
[ -s "$work/err.txt" ] && { cat "$work/err.txt"; fail "the listing said something on the standard error"; }
echo "listed, newest first:"
cat "$work/out.txt"

# 3. Listed again, the replays are not played: what the first listing found
# is read back. A remembered stage changed by hand shows, which a replay
# played again could not give; the file is not written again.
grep -q "^2027-01-02_08-15-00.qmreplay .* verified 4$" "$facts" || { cat "$facts"; fail "the death's facts are not remembered"; }
sed -i 's/^\(2027-01-02_08-15-00.qmreplay .* verified\) 4$/\1 7/' "$facts"
before=$(sha256sum <"$facts")
list
grep -q "^2027-01-02_08-15-00.qmreplay  .*  wave 7  " "$work/out.txt" || { cat "$work/out.txt"; fail "the second listing played the replays again"; }
[ "$(sha256sum <"$facts")" = "$before" ] || fail "a listing that found nothing new wrote the facts file"
# A replay saved again under its name (here: another recording) is played anew.
cp "$victory" "$replays/2027-01-02_08-15-00.qmreplay"
list
grep -q "^2027-01-02_08-15-00.qmreplay  .*  8:47    victory, score 1100" "$work/out.txt" || { cat "$work/out.txt"; fail "a replaced replay kept its old facts"; }
echo "a second listing read what the first found; a replaced replay was checked again"

# 4. A facts file that cannot be read: said once on the standard error, the
# replays listed all the same, the file left as it was.
printf 'format 9\n' >"$facts"
list
[ "$status" -eq 0 ] || fail "a damaged facts file: status $status"
[ "$(wc -l <"$work/err.txt")" -eq 1 ] || { cat "$work/err.txt"; fail "a damaged facts file: not one line"; }
grep -q "^quillmarsh: the replays' facts file $facts is damaged (line 1: facts format 9" "$work/err.txt" ||
  fail "a damaged facts file said $(cat "$work/err.txt")"
grep -q "^2027-01-04_09-00-00-2.qmreplay  .*  wave 4  " "$work/out.txt" || fail "a damaged facts file: the replays are not listed"
[ "$(cat "$facts")" = "format 9" ] || fail "the damaged facts file was written over"
echo "a damaged facts file: $(cat "$work/err.txt")"

# 5. Ctrl+C while replays not seen before are checked: status 130, a line,
# nothing listed and nothing remembered. Five hundred copies of the victory
# take seconds to check on any machine; the checks' processes say they are
# under way.
for n in $(seq 0 499); do
  cp "$victory" "$replays/$(printf '2027-01-06_%02d-%02d-00' $((n / 60)) $((n % 60))).qmreplay"
done
rm "$facts"
: >"$work/out.txt"
env -u DISPLAY "$game" --list-replays >"$work/out.txt" 2>"$work/err.txt" &
game_pid=$!
within "$patience" pgrep -P "$game_pid" >/dev/null || fail "the listing of 505 replays checked none"
kill -INT "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 130 ] || { cat "$work/out.txt"; fail "Ctrl+C: status $status, not 130"; }
[ "$(cat "$work/out.txt")" = "stopped: the replays are not listed" ] || fail "Ctrl+C said $(cat "$work/out.txt")"
[ -e "$facts" ] && fail "Ctrl+C left a facts file"
ls "$XDG_DATA_HOME/quillmarsh" | grep -q 'replay-facts\.' && fail "Ctrl+C left a file beside the facts"
sanitizer_clean "$work/err.txt" || fail "Ctrl+C: sanitizer report"
echo "Ctrl+C: status 130, nothing listed"

# 6. Sessions played through the window are remembered as the game saves
# them, with no listing: as soon as the game has ended, the facts file holds
# the replay's line, of the very recording --verify checks. Listing it plays
# nothing (a remembered stage changed by hand shows), and its line and facts
# are those a listing that checks it finds. A session killed is taken in by
# the next start (--records here) and remembered so too.
export XDG_DATA_HOME=$work/data_played
replays=$XDG_DATA_HOME/quillmarsh/replays
facts=$XDG_DATA_HOME/quillmarsh/replay-facts

# A session played into its first run: the controls bound, the projectile
# taken, the countdown waited out until wave 1 begins, a few steps.
play_into_a_run() {
  start_game
  bind_controls a s d w j
  take_projectile "$1"
  wait_for_wave_start
  hold a 0.3
}

# Fails unless the facts file remembers the replay $1 (a file name) as what
# --verify finds in it: its passes, its digest, wave 1 begun. Then lists it:
# read, not played, and the line a listing that checks it gives.
remembered_as_checked() {
  local name=$1 line passes digest listed remembered
  [ -e "$facts" ] || fail "nothing is remembered of $name: there is no $facts"
  line=$(grep "^$name " "$facts") || { cat "$facts"; fail "$name is not remembered"; }
  "$game" --verify "$replays/$name" >"$work/verify.out" 2>&1 || { cat "$work/verify.out"; fail "$name does not verify"; }
  read -r passes digest < <(sed -n 's/^replay verified: \([0-9]*\) passes, digest \([0-9a-f]*\) matches.*/\1 \2/p' "$work/verify.out") || true
  [[ "$line" == "$name "*" $passes $digest verified 1" ]] ||
    fail "$name is remembered as '$line' where --verify says $passes passes, digest $digest"
  remembered=$(sha256sum <"$facts")
  list
  listed=$(grep "^$name  " "$work/out.txt") || { cat "$work/out.txt"; fail "$name is not listed"; }
  [ "$(sha256sum <"$facts")" = "$remembered" ] || fail "listing $name found something to remember"
  sed -i "s/^\($name .* verified\) 1$/\1 7/" "$facts"
  list
  grep -q "^$name  .*  wave 7  " "$work/out.txt" || { cat "$work/out.txt"; fail "listing $name played it"; }
  rm "$facts"
  list
  [ "$(grep "^$name  " "$work/out.txt")" = "$listed" ] || fail "checked, $name is listed as $(grep "^$name  " "$work/out.txt")"
  [ "$(grep "^$name " "$facts")" = "$line" ] || fail "checked, $name holds $(grep "^$name " "$facts"), not $line"
  echo "remembered at its save: $line"
}

play_into_a_run closed
close_and_check "a session closed in its first run"
[ "$(ls "$replays")" = "$(ls "$replays" | grep '\.qmreplay$')" ] || fail "the session left $(ls "$replays")"
remembered_as_checked "$(ls "$replays")"

play_into_a_run killed
recording=$(ls "$replays"/*.recording 2>/dev/null) || fail "the session writes down no recording as it plays"
size_at_the_wave=$(stat -c %s "$recording")
recording_grew() { [ "$(stat -c %s "$recording")" -gt "$size_at_the_wave" ]; }
within "$patience" recording_grew || fail "the recording did not grow after the wave began"
kill -s KILL "$game_pid"
wait_for_exit SIGKILL 120
env -u DISPLAY "$game" --records >"$work/records.out" 2>&1 || { cat "$work/records.out"; fail "--records failed"; }
grep -q "^Recovered a session cut short: ${recording%.recording}, " "$work/records.out" ||
  { cat "$work/records.out"; fail "the killed session was not taken in"; }
remembered_as_checked "$(basename "${recording%.recording}")"

# 7. A session beside a facts file that cannot be read: one line on the
# standard error, the file left as it is, the replay saved all the same.
export XDG_DATA_HOME=$work/data_damaged
replays=$XDG_DATA_HOME/quillmarsh/replays
facts=$XDG_DATA_HOME/quillmarsh/replay-facts
mkdir -p "$replays"
printf 'format 9\n' >"$facts"
start_game
close_and_check "a session beside a damaged facts file"
[ "$(grep -c 'facts' "$work/err.txt")" -eq 1 ] || { cat "$work/err.txt"; fail "a damaged facts file: not one line"; }
grep -q "^quillmarsh: the replays' facts file $facts is damaged (line 1: facts format 9; this version of Quillmarsh reads format 1); it is left as it is, and what the replays saved hold is not remembered$" "$work/err.txt" ||
  fail "a damaged facts file, the session said $(grep 'facts' "$work/err.txt")"
[ "$(cat "$facts")" = "format 9" ] || fail "the session wrote over the damaged facts file"
"$game" --verify "$replays"/*.qmreplay >"$work/verify.out" 2>&1 || { cat "$work/verify.out"; fail "the session's replay does not verify"; }
echo "a session beside a damaged facts file: $(grep 'facts' "$work/err.txt")"

# 8. Every other option beside it: a usage error naming both, status 2.
for other in --records --fullscreen "--replay=x.qmreplay" "--speed=50" --no-record; do
  list "$other"
  [ "$status" -eq 2 ] || fail "--list-replays $other: status $status, not 2"
  grep -q "^quillmarsh: option '--list-replays' does not go with ${other%%=*}$" "$work/err.txt" ||
    fail "--list-replays $other said $(head -n 1 "$work/err.txt")"
done
list --help
[ "$status" -eq 0 ] && grep -q -- "--list-replays" "$work/out.txt" || fail "--list-replays --help gave no help"
echo "PASS: the kept replays listed newest first, read back without playing, sessions remembered as they were saved, every other option refused"
