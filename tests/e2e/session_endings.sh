#!/usr/bin/env bash
# A run in progress survives whatever ends the game, through the real binary.
# SIGTERM, SIGHUP and SIGINT during a run end the session as closing the window
# does (status 0, 0 and 130): the replay is saved whole and verifies, and no
# recording is left behind. SIGKILL leaves the recording written as the game
# went; the next start (here --records, run without a display) makes it into a
# replay that verifies as interrupted, and the records count its run, as a
# rebuild of the records does, also without a display. A torn last chunk is
# dropped. A lost display (the stand-in display the game is
# shown through goes away) saves the replay before the process exits.
# Usage: session_endings.sh PATH_TO_QUILLMARSH (from the repository root).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

replays() { echo "$XDG_DATA_HOME/quillmarsh/replays"; }

# A session in the folder $XDG_DATA_HOME, played into its first run: the
# controls bound, the projectile taken, the music's fade-in and the
# countdown waited out until wave 1 begins, a few steps.
play_into_a_run() {
  start_game "${@:2}"
  bind_controls a s d w j
  take_projectile "$1"
  wait_for_wave_start
  hold a 0.3
  hold d 0.3
}

# The one file matching $1 in the replays folder, or a failure.
only() {
  local files=()
  for f in "$(replays)"/$1; do [ -e "$f" ] && files+=("$f"); done
  [ ${#files[@]} -eq 1 ] || fail "${#files[@]} files match $1 in $(replays): ${files[*]:-none}"
  echo "${files[0]}"
}

# Fails unless $1 verifies; its output is then in $work/verify.out.
verifies() {
  local status=0
  "$game" --replay "$1" --verify >"$work/verify.out" 2>"$work/verify.err" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/verify.out"; fail "$(basename "$1") did not verify ($status)"; }
  sanitizer_clean "$work/verify.err" || fail "sanitizer report verifying $(basename "$1")"
  grep -q '^wave 1 began at pass' "$work/verify.out" || { cat "$work/verify.out"; fail "no run in $(basename "$1")"; }
}

# --records, and the recovery of a session cut short before it, need no display.
runs_counted() {
  env -u DISPLAY "$game" --records >"$work/records.out" 2>&1 || { cat "$work/records.out"; fail "--records failed"; }
  awk '/^runs started/ {print $3}' "$work/records.out"
}

# 1. The polite endings.
for signal in TERM HUP INT; do
  export XDG_DATA_HOME=$work/data_$signal
  play_into_a_run "$signal"
  kill -s "$signal" "$game_pid"
  wait_for_exit "SIG$signal" 120
  want=0
  [ "$signal" = INT ] && want=130
  [ "$ended_with" -eq "$want" ] || fail "SIG$signal: exit status $ended_with, not $want"
  sanitizer_clean "$work/err.txt" || fail "SIG$signal: sanitizer report"
  replay=$(only '*.qmreplay')
  [ -z "$(ls "$(replays)" | grep recording)" ] || fail "SIG$signal: a recording was left: $(ls "$(replays)")"
  verifies "$replay"
  grep -q interrupted "$work/verify.out" && fail "SIG$signal: the replay says it was interrupted"
  [ "$(runs_counted)" = 1 ] || { cat "$work/records.out"; fail "SIG$signal: the run is not counted"; }
  echo "SIG$signal: status $ended_with, $(tail -n 1 "$work/verify.out")"
done

# 2. SIGKILL: the recording stays, and the next start takes it in.
export XDG_DATA_HOME=$work/data_KILL
play_into_a_run KILL
# The recording on disk holds the wave's beginning once a chunk has been
# written after it was seen.
recording=$(only '*.recording')
size_at_the_wave=$(stat -c %s "$recording")
recording_grew() { [ "$(stat -c %s "$recording")" -gt "$size_at_the_wave" ]; }
within "$patience" recording_grew || fail "SIGKILL: the recording did not grow after the wave began"
kill -s KILL "$game_pid"
wait_for_exit SIGKILL 120
recording=$(only '*.recording')
cp "$recording" "$work/killed.recording"
[ "$(runs_counted)" = 1 ] || { cat "$work/records.out"; fail "SIGKILL: the run is not counted"; }
recovered=$(grep '^Recovered a session cut short: ' "$work/records.out") ||
  { cat "$work/records.out"; fail "SIGKILL: no line says the session was recovered"; }
[ ! -e "$recording" ] || fail "SIGKILL: the recording is still there after the next start"
replay=$(only '*.qmreplay')
verifies "$replay"
interrupted_at=$(grep -o 'interrupted at pass [0-9]*' "$work/verify.out") ||
  { cat "$work/verify.out"; fail "SIGKILL: the replay does not say where it was interrupted"; }
[[ "$recovered" == *"$interrupted_at" ]] || fail "SIGKILL: '$recovered' against '$interrupted_at'"
# A rebuild of the records plays the interrupted replay and counts its run.
env -u DISPLAY "$game" --rebuild-records >"$work/rebuild.out" 2>&1 || { cat "$work/rebuild.out"; fail "SIGKILL: --rebuild-records failed"; }
grep -q "records rebuilt from 1 of 1 replays" "$work/rebuild.out" || { cat "$work/rebuild.out"; fail "SIGKILL: the rebuild did not count the interrupted replay"; }
[ "$(runs_counted)" = 1 ] || { cat "$work/records.out"; fail "SIGKILL: the rebuilt records do not count the run"; }
echo "SIGKILL: $recovered"

# 3. The same recording with its last chunk torn (half written): dropped.
export XDG_DATA_HOME=$work/data_torn
mkdir -p "$(replays)"
head -c -7 "$work/killed.recording" >"$(replays)/$(basename "$recording")"
env -u DISPLAY "$game" --records >"$work/records.out" 2>&1 || { cat "$work/records.out"; fail "torn: --records failed"; }
grep -q "torn last chunk was dropped" "$work/records.out" || { cat "$work/records.out"; fail "torn: not dropped"; }
verifies "$(only '*.qmreplay')"
torn_at=$(grep -o 'interrupted at pass [0-9]*' "$work/verify.out")
[ "${torn_at##* }" -lt "${interrupted_at##* }" ] || fail "torn: $torn_at, not before $interrupted_at"
echo "torn last chunk: $torn_at"

# 4. The display goes away under the game: a stand-in forwards the game's
# connections to this script's display, and is then stopped.
export XDG_DATA_HOME=$work/data_display
start_stand_in_display
game_display=:$stand_in play_into_a_run display
kill -s TERM "$stand_in_pid"
wait_for_exit "the lost display" 120
[ "$ended_with" -eq 1 ] || fail "lost display: exit status $ended_with, not 1"
grep -qx "quillmarsh: the connection to the display was lost" "$work/err.txt" || { cat "$work/err.txt"; fail "lost display: not said"; }
sanitizer_clean "$work/err.txt" || fail "lost display: sanitizer report"
verifies "$(only '*.qmreplay')"
grep -q interrupted "$work/verify.out" && fail "lost display: the replay says it was interrupted"
[ -z "$(ls "$(replays)" | grep recording)" ] || fail "lost display: a recording was left"
[ "$(runs_counted)" = 1 ] || { cat "$work/records.out"; fail "lost display: the run is not counted"; }
echo "lost display: $(tail -n 1 "$work/verify.out")"

echo "PASS: signals, a kill, a torn chunk and a lost display each leave the run kept and verified"
