#!/usr/bin/env bash
# Replays through the real binary: every committed replay verifies, without a
# display, with the facts it should print; bad files exit with status 2 and
# one line on standard error; several replays verified at once say a line
# each, those that cannot be read on standard error; a session
# played with real key presses leaves a replay that verifies; a data folder
# that cannot be made costs one line and nothing else; a replay can be watched.
# Usage: replays.sh PATH_TO_QUILLMARSH (from the repository root).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

# 1. The committed replays: each FILE.qmreplay beside FILE.facts, the lines
# its verification must print (the facts and the verdict).
for replay in "$repo_root"/tests/replays/*.qmreplay; do
  name=$(basename "$replay" .qmreplay)
  status=0
  timeout 600 env -u DISPLAY "$game" --replay "$replay" --verify >"$work/$name.out" 2>"$work/$name.err" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/$name.out"; fail "$name: --verify exited with $status"; }
  sanitizer_clean "$work/$name.err" || fail "$name: sanitizer report"
  while IFS= read -r line; do
    grep -qxF "$line" "$work/$name.out" || { cat "$work/$name.out"; fail "$name: no line '$line'"; }
  done <"$repo_root/tests/replays/$name.facts"
  echo "verified $name: $(grep -E '^(victory|death)' "$work/$name.out" | tr '\n' ';')"
done

# 2. Bad files: status 2, one error on standard error, nothing else.
bad=$work/bad
mkdir -p "$bad"
: >"$bad/empty.qmreplay"
head -c 4096 /dev/urandom >"$bad/noise.qmreplay"
some_replay=$(ls "$repo_root"/tests/replays/*.qmreplay | head -n 1)
head -c 100 "$some_replay" >"$bad/truncated.qmreplay"
printf 'QMREPLAY\377\377' >"$bad/future_format.qmreplay"
for file in "$bad/missing.qmreplay" "$bad"/*.qmreplay "$bad"; do
  status=0
  timeout 60 env -u DISPLAY "$game" --verify "$file" >"$work/bad.out" 2>"$work/bad.err" || status=$?
  [ "$status" -eq 2 ] || fail "$(basename "$file"): exit status $status, not 2"
  sanitizer_clean "$work/bad.err" || fail "$(basename "$file"): sanitizer report"
  [ ! -s "$work/bad.out" ] || { cat "$work/bad.out"; fail "$(basename "$file"): something on standard output"; }
  [ "$(wc -l <"$work/bad.err")" -eq 1 ] && grep -q '^quillmarsh: ' "$work/bad.err" ||
    { cat "$work/bad.err"; fail "$(basename "$file"): not one error"; }
  echo "bad file $(basename "$file"): $(cat "$work/bad.err")"
done

# 3. Several at once: a verdict line each on standard output, in the order
# given, naming the file, and an error line each on standard error for those
# that cannot be read; the status is the worst (1 for one that
# desynchronises, 2 for one unreadable).
desynchronised_copy "$some_replay" "$work/changed.qmreplay"
verify_several() {
  status=0
  timeout 600 env -u DISPLAY "$game" --verify "$@" >"$work/several.out" 2>"$work/several.err" || status=$?
  sanitizer_clean "$work/several.err" || fail "--verify $*: sanitizer report"
  local verdicts=0 errors=0 file
  for file in "$@"; do
    if [[ "$file" == "$bad"/* ]]; then
      errors=$((errors + 1))
      [[ "$(sed -n ${errors}p "$work/several.err")" == "quillmarsh: $file: "* ]] ||
        { cat "$work/several.err"; fail "error line $errors is not of $file"; }
    else
      verdicts=$((verdicts + 1))
      [[ "$(sed -n ${verdicts}p "$work/several.out")" == "$file: "* ]] ||
        { cat "$work/several.out"; fail "line $verdicts is not of $file"; }
    fi
  done
  [ "$(wc -l <"$work/several.out")" -eq "$verdicts" ] || { cat "$work/several.out"; fail "--verify $*: not a verdict each"; }
  [ "$(wc -l <"$work/several.err")" -eq "$errors" ] || { cat "$work/several.err"; fail "--verify $*: not an error each"; }
}
verify_several "$some_replay" "$work/changed.qmreplay"
[ "$status" -eq 1 ] || fail "a verified and a desynchronised replay: status $status, not 1"
grep -q "^$some_replay: replay verified: " "$work/several.out" || fail "no verdict of $some_replay"
grep -q "^$work/changed.qmreplay: replay desynchronised" "$work/several.out" || fail "no desynchronisation of the changed replay"
verify_several "$bad/truncated.qmreplay" "$some_replay" "$work/changed.qmreplay"
[ "$status" -eq 2 ] || fail "with an unreadable replay among them: status $status, not 2"
echo "several at once: $(tr '\n' ';' <"$work/several.out") $(cat "$work/several.err")"

# 4. A session played with real key presses is recorded, and verifies.
export XDG_DATA_HOME=$work/data
start_game
bind_controls a s d w j
hold d 0.4
hold w 0.3
hold a 0.6
close_and_check "after a recorded session"
recorded=("$XDG_DATA_HOME"/quillmarsh/replays/*.qmreplay)
[ ${#recorded[@]} -eq 1 ] && [ -f "${recorded[0]}" ] || fail "no replay recorded: ${recorded[*]}"
status=0
"$game" --replay "${recorded[0]}" --verify >"$work/played.out" 2>"$work/played.err" || status=$?
[ "$status" -eq 0 ] || { cat "$work/played.out"; fail "the recorded session did not verify ($status)"; }
grep -q '^replay verified' "$work/played.out" || fail "no verdict line"
echo "recorded session: $(head -n 1 "$work/played.out"), $(wc -c <"${recorded[0]}") bytes"

# 5. A data folder that cannot be made: the game plays on and says so once,
# on standard error.
: >"$work/not_a_folder"
export XDG_DATA_HOME=$work/not_a_folder
start_game
bind_controls a s d w j
close_and_check "with no replay folder"
lines=$(grep -ci 'replay' "$work/err.txt" || true)
[ "$lines" -eq 1 ] || { cat "$work/err.txt"; fail "$lines lines about the replay, not one"; }
! grep -qi 'replay' "$work/out.txt" || { cat "$work/out.txt"; fail "a line about the replay on standard output"; }
echo "unwritable folder: $(grep -i replay "$work/err.txt")"
# 5. Watching: the window says it is a replay, Tab speeds it up, and closing
# the window ends it with status 0.
window_title="Quillmarsh replay" start_game --replay "$repo_root/tests/replays/death-restart.qmreplay"
import -window "$wid" "$work/watch1.png"
picture_moved() {
  import -window "$wid" "$work/watch2.png"
  changed=$(/usr/bin/compare -metric AE "$work/watch1.png" "$work/watch2.png" null: 2>&1 || true)
  [ "$changed" != "0" ]
}
hold_until_true Tab picture_moved || fail "the replay's picture did not move"
close_and_check "while watching a replay"
echo "watched: the picture moved ($changed pixels), closed with status 0"
echo "PASS: replays verified, bad files refused, a played session recorded and verified, one watched"
