#!/usr/bin/env bash
# Records through the real binary: the committed replays (and a damaged one)
# in a scratch data folder; --rebuild-records, without a display, proves the
# victory's score and time and the furthest wave and names the damaged
# replay; --records shows them; --replay best verifies; --replay last finds
# the newest; a damaged records file is reported; Ctrl+C leaves the file
# alone.
# Usage: records.sh PATH_TO_QUILLMARSH (from the repository root).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

# Runs the game without a display, standard output to $work/run.out and
# standard error to $work/run.err; sets status.
run_without_display() {
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$game" "$@" >"$work/run.out" 2>"$work/run.err" || status=$?
  sanitizer_clean "$work/run.err" || fail "$*: sanitizer report"
}
expect_line() {
  grep -qF -- "$1" "$work/run.out" || { cat "$work/run.out"; fail "no line with '$1'"; }
}
# The same on standard error, the program's name in front.
expect_error() {
  grep -q -- "^quillmarsh: .*$1" "$work/run.err" || { cat "$work/run.err"; fail "no error with '$1'"; }
  ! grep -qF -- "$1" "$work/run.out" || { cat "$work/run.out"; fail "'$1' on standard output too"; }
}

replays=$XDG_DATA_HOME/quillmarsh/replays
records=$XDG_DATA_HOME/quillmarsh/records

# 1. No replays, no records.
run_without_display --records
[ "$status" -eq 0 ] || fail "--records with nothing: status $status"
[ "$(cat "$work/run.out")" = "no records yet" ] || fail "--records with nothing printed $(cat "$work/run.out")"
for which in best last; do
  run_without_display --replay "$which"
  [ "$status" -eq 2 ] || fail "--replay $which with no replays: status $status, not 2"
  [ ! -s "$work/run.out" ] && [ "$(wc -l <"$work/run.err")" -eq 1 ] ||
    fail "--replay $which with no replays: not one error line"
  echo "--replay $which with no replays: $(cat "$work/run.err")"
done

# 2. The committed replays under session names, and a damaged one, newest.
mkdir -p "$replays"
cp "$repo_root/tests/replays/death-restart.qmreplay" "$replays/2026-12-14_10-00-00.qmreplay"
cp "$repo_root/tests/replays/victory.qmreplay" "$replays/2026-12-15_17-30-05.qmreplay"
head -c 300 "$repo_root/tests/replays/victory.qmreplay" >"$replays/2026-12-16_01-00-00.qmreplay"

run_without_display --records
[ "$status" -eq 0 ] || fail "--records before a rebuild: status $status"
expect_line "quillmarsh --rebuild-records recovers them from the 3 kept replays"

# 3. The rebuild, without a display: one line per replay (standard output is
# no terminal here), the one not counted on standard error.
run_without_display --rebuild-records
[ "$status" -eq 0 ] || { cat "$work/run.out"; fail "--rebuild-records exited with $status"; }
expect_line "[1/3] 2026-12-14_10-00-00.qmreplay: verified, 2 runs, furthest: wave 4"
expect_line "[2/3] 2026-12-15_17-30-05.qmreplay: verified, 1 run, furthest: victory, victory: score 1100, time 499 seconds"
expect_error "\[3/3\] 2026-12-16_01-00-00.qmreplay: not counted:"
expect_line "records rebuilt from 2 of 3 replays"
cat "$work/run.out"

# 4. --records shows them, without a display.
run_without_display --records
[ "$status" -eq 0 ] || fail "--records: status $status"
for row in "best score +score 1100, time 499 s +2026-12-15 +2026-12-15_17-30-05.qmreplay" \
           "fastest victory +score 1100, time 499 s" "furthest stage +victory +2026-12-15" \
           "runs started +3" "deaths +1" "victories +1"; do
  grep -qE "^$row\$|^$row " "$work/run.out" || { cat "$work/run.out"; fail "no row '$row'"; }
done
grep -q "rebuild" "$work/run.out" && fail "--records still asks for a rebuild"
echo "records shown without a display"

# 5. --replay best is the victory and verifies; --replay last is the newest,
# the damaged one, refused with its name. Neither needs a display.
run_without_display --replay best --verify
[ "$status" -eq 0 ] || { cat "$work/run.out"; fail "--replay best --verify exited with $status"; }
expect_line "victory at pass 31174: score 1100, time 499 seconds"
expect_line "replay verified: 31647 passes"
run_without_display --replay last --verify
[ "$status" -eq 2 ] || fail "--replay last (the damaged one) --verify: status $status, not 2"
expect_error "2026-12-16_01-00-00.qmreplay"
echo "--replay best verified; --replay last: $(cat "$work/run.err")"

# 6. Ctrl+C during a rebuild: status 130, a line, the records file untouched.
# Five hundred copies of the victory take many seconds to check on any
# machine; the first one's line says the rebuild is under way.
for n in $(seq 0 499); do
  cp "$repo_root/tests/replays/victory.qmreplay" \
     "$replays/$(printf '2026-12-17_%02d-%02d-00' $((n / 60)) $((n % 60))).qmreplay"
done
before=$(sha256sum <"$records")
: >"$work/out.txt"
env -u DISPLAY "$game" --rebuild-records >"$work/out.txt" 2>"$work/err.txt" &
game_pid=$!
within "$patience" grep -q '^\[1/503\] ' "$work/out.txt" || fail "the rebuild of 503 replays did not begin"
kill -INT "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 130 ] || { cat "$work/out.txt"; fail "Ctrl+C: status $status, not 130"; }
grep -q "^quillmarsh: stopped: the records file is left as it was$" "$work/err.txt" || { cat "$work/err.txt"; fail "Ctrl+C: no line"; }
grep -q "^records rebuilt" "$work/out.txt" && fail "Ctrl+C: the rebuild went on to its end"
[ "$(sha256sum <"$records")" = "$before" ] || fail "Ctrl+C changed the records file"
ls "$XDG_DATA_HOME/quillmarsh" | grep -q 'records\.' && fail "Ctrl+C left a file beside the records"
sanitizer_clean "$work/err.txt" || fail "Ctrl+C: sanitizer report"
echo "Ctrl+C: status 130, records untouched"

# 7. A damaged records file: reported with its name, status 1, left as it is.
printf 'format 1\nspeed 100\nruns_started many\n' >"$records"
run_without_display --records
[ "$status" -eq 1 ] || fail "--records of a damaged file: status $status, not 1"
expect_error "$records"
expect_error "quillmarsh --rebuild-records recovers them"
[ ! -s "$work/run.out" ] || fail "--records of a damaged file: something on standard output: $(cat "$work/run.out")"
[ "$(cat "$records")" = "$(printf 'format 1\nspeed 100\nruns_started many')" ] || fail "--records changed the damaged file"
echo "damaged records: $(head -n 1 "$work/run.err")"
echo "PASS: records rebuilt from the replays, shown without a display, best and last found, Ctrl+C and a damaged file handled"
