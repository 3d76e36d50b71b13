#!/usr/bin/env bash
# Progress that agrees with itself, as a player's terminal shows it: a
# rebuild of the records and the export of a video run on a pseudo-terminal
# (the export on a pipe too), and on every progress line they write the
# count, the percentage and the bar tell the same, from 0 to the total
# (tests/e2e/lib/progress_lines.py reads and checks them).
# Usage: progress.sh PATH_TO_QUILLMARSH (from the repository root).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

check=$repo_root/tests/e2e/lib/progress_lines.py
replays=$XDG_DATA_HOME/quillmarsh/replays
death=$repo_root/tests/replays/death-restart.qmreplay
mkdir -p "$replays" "$work/out"

# Runs the checker ($1: export or rebuild, $2: terminal or pipe) on the game
# with the rest of the arguments.
progress_of() {
  local kind=$1 where=$2
  shift 2
  python3 "$check" "$kind" "$where" "$work/err.txt" "$@" >"$work/check.txt" ||
    { cat "$work/check.txt"; fail "$kind on a $where: $*"; }
  sanitizer_clean "$work/err.txt" || fail "$kind on a $where: sanitizer report"
  echo "$kind on a $where: $(tail -n 1 "$work/check.txt")"
}

# The rebuild, with no display: twelve replays checked side by side, one of
# them damaged (its own line among the bars), so that the count climbs while
# several checks play at once.
for n in $(seq 1 10); do cp "$death" "$replays/2026-12-14_10-00-$(printf %02d "$n").qmreplay"; done
cp "$repo_root/tests/replays/victory.qmreplay" "$replays/2026-12-15_17-30-05.qmreplay"
head -c 300 "$repo_root/tests/replays/victory.qmreplay" >"$replays/2026-12-16_01-00-00.qmreplay"
DISPLAY= progress_of rebuild terminal "$game" --rebuild-records
grep -q "100 %  12/12 replays" "$work/check.txt" || fail "the rebuild's last bar: $(cat "$work/check.txt")"

# The export: every pass of the replay played, the first second of it a video.
progress_of export terminal "$game" --replay "$death" --export-video "$work/out/start.mp4" --to 1
# A second from its middle, away from a terminal: the video's frames are all
# made in that second, while the passes played go on before and after it.
progress_of export pipe "$game" --replay "$death" --export-video "$work/out/middle.mp4" --from 100 --to 101
grep -q "'Exporting: 100 %  11784/11784 passes" "$work/check.txt" || fail "the export's last line: $(cat "$work/check.txt")"

echo "PASS: the rebuild's and the export's progress agree with themselves on a terminal and off it"
