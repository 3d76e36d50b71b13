#!/usr/bin/env bash
# The kill campaign: sessions of the real game, played with scripted keys and
# each killed with SIGKILL, then checked as the player would find them at the
# next start. Run by hand (it takes about 20 s a session), not in CI:
#
#   tools/kill_campaign.sh PATH_TO_QUILLMARSH [SESSIONS] [SEED]
#
# (default 200 sessions, seed 1; needs gdb). All sessions share one data
# folder, so the records and the replays build up as a player's would. Each
# session is killed one of three ways, chosen in turn:
#   - at a random moment from 1 to 35 s after its window appears (the title,
#     the binding, the arena, a run): 8 sessions in 10;
#   - during its replay's save: SIGTERM, then killed inside the save, with
#     the replay written to its temporary file but not yet renamed;
#   - during its records write: SIGTERM, then killed the same way inside the
#     records file's write.
# gdb stops the game at the moment of the kill to read how many passes it
# had begun, then kills it. The next start (quillmarsh --records) must take
# the recording in; the replay must verify (as interrupted when it was cut
# short); the passes lost must be at most 60; the records file must read
# cleanly, and its count of runs must equal the runs the kept replays hold.
# One line a session, then the totals. Exit status 1 if any check failed.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib/game_window.sh"

sessions=${2:-200}
RANDOM=${3:-1}
command -v gdb >/dev/null || { echo "the campaign needs gdb (apt-get install gdb)"; exit 2; }
export XDG_DATA_HOME=$work/data
replays=$XDG_DATA_HOME/quillmarsh/replays
keep_work=1
keys_pid=
stop_keys() {
  if [ -n "$keys_pid" ]; then kill "$keys_pid" 2>/dev/null || true; wait "$keys_pid" 2>/dev/null || true; fi
  keys_pid=
  for key in a s d w j; do xdotool keyup "$key" 2>/dev/null || true; done
}
trap 'stop_keys; cleanup' EXIT

# The keys of a session, in the background: the keyboard chosen and the five
# controls bound by timed holds, the projectile taken, then random play.
play_keys() {
  fail() { exit 1; }
  hold a 3.5; hold s 2; hold d 2; hold w 2; hold j 2
  take_projectile "$1" >/dev/null 2>&1 || true
  local keys=(a d w j d a)
  while true; do hold "${keys[RANDOM % 6]}" "0.$((RANDOM % 5 + 1))"; done
}

# Stops the game with gdb, prints the passes it had begun, and kills it. With
# a rename to wait for ($1: 1 the replay's, 2 the records file's), it first
# ends the session with SIGTERM and kills it at that rename.
kill_in_gdb() {
  local at=("-ex" "frame function main" "-ex" "print recorder->passes")
  if [ -n "${1:-}" ]; then
    # The pass count is read at the replay's save, called from inside the
    # frame loop, where main's recorder is still in sight.
    at=("-ex" "break rename" "-ex" "signal SIGTERM" "-ex" "x/s \$rdi"
        "-ex" "frame function main" "-ex" "print recorder->passes")
    [ "$1" = 2 ] && at+=("-ex" "continue" "-ex" "x/s \$rdi")
  fi
  timeout 120 gdb -p "$game_pid" -batch -nx "${at[@]}" -ex kill >"$work/gdb.out" 2>&1 || true
}

failures=0 total_lost=0 worst_lost=0 counted_runs=0 recovered_total=0
summary=$work/summary.txt
: >"$summary"
for i in $(seq 1 "$sessions"); do
  case $((i % 10)) in
    3) how=save ;;
    7) how=records ;;
    *) how=random ;;
  esac
  problems=()
  before=$(ls "$replays" 2>/dev/null | grep -c '\.recording$' || true)
  [ "$before" = 0 ] || problems+=("$before recordings before the session")
  start_game
  play_keys "$i" &
  keys_pid=$!
  case $how in
    random) sleep "$((RANDOM % 35 + 1)).$((RANDOM % 10))"; kill_in_gdb ;;
    save) sleep "$((RANDOM % 30 + 5))"; kill_in_gdb 1 ;;
    records) sleep "$((RANDOM % 30 + 5))"; kill_in_gdb 2 ;;
  esac
  stop_keys
  kill -s KILL "$game_pid" 2>/dev/null || true  # in case gdb could not
  wait "$game_pid" 2>/dev/null || true
  game_pid=
  killed_at=$(awk '/^\$[0-9]+ = [0-9]+$/ {n = $3} END {print n}' "$work/gdb.out")
  writing=$(grep -E '^0x[0-9a-f]+:' "$work/gdb.out" | tail -n 1 | grep -o '"[^"]*"' | tr -d '"' | xargs -r basename || true)
  [ -n "$killed_at" ] || { problems+=("gdb read no pass count"); killed_at=0; }
  recording=$(ls "$replays" 2>/dev/null | grep '\.recording$' | head -n 1 || true)
  [ -n "$recording" ] || problems+=("no recording left by the killed session")

  # The next start.
  status=0
  "$game" --records >"$work/next.out" 2>&1 || status=$?
  [ "$status" -eq 0 ] || problems+=("--records exited with $status")
  grep -qE "damaged|cannot be read" "$work/next.out" && problems+=("the records or a recording cannot be read")
  [ -z "$(ls "$replays" 2>/dev/null | grep '\.recording$' || true)" ] || problems+=("a recording is still there")
  replay=${recording%.recording}
  kept=0 verdict="none kept"
  if [ -n "$recording" ] && [ -f "$replays/$replay" ]; then
    status=0
    "$game" --replay "$replays/$replay" --verify >"$work/verify.out" 2>&1 || status=$?
    [ "$status" -eq 0 ] || problems+=("$replay does not verify: $(grep '^replay' "$work/verify.out")")
    kept=$(awk '/^passes / {print $2}' "$work/verify.out")
    verdict=$(grep -q 'interrupted at pass' "$work/verify.out" && echo interrupted || echo whole)
    counted_runs=$((counted_runs + $(grep -c '^wave 1 began' "$work/verify.out" || true)))
  elif [ "$killed_at" -ge 60 ]; then
    problems+=("no replay kept of $killed_at passes")
  fi
  lost=$((killed_at - ${kept:-0}))
  [ "$lost" -ge 0 ] && [ "$lost" -le 60 ] || problems+=("$lost passes lost")
  [ "$how" = random ] || [ "$lost" -eq 0 ] || problems+=("$lost passes lost in a polite ending")
  runs=$(awk '/^runs started/ && !/speed\)/ {print $3}' "$work/next.out")
  [ "${runs:-0}" -eq "$counted_runs" ] || problems+=("the records count ${runs:-0} runs, the replays hold $counted_runs")
  total_lost=$((total_lost + lost))
  [ "$lost" -gt "$worst_lost" ] && worst_lost=$lost
  [ "$verdict" = "none kept" ] || recovered_total=$((recovered_total + 1))

  line="session $i ($how${writing:+, in $writing}): killed at pass $killed_at, kept $kept ($verdict), lost $lost, runs counted ${runs:-0}"
  if [ ${#problems[@]} -gt 0 ]; then
    failures=$((failures + 1))
    line+=": FAILED: $(IFS=';'; echo "${problems[*]}")"
  else
    line+=": ok"
  fi
  echo "$line" | tee -a "$summary"
done

echo "$sessions sessions, $recovered_total replays kept, $failures failed; passes lost: $total_lost in all, at most $worst_lost in one; runs counted $counted_runs; kept in $work" |
  tee -a "$summary"
[ "$failures" -eq 0 ]
