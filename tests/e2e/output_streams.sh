#!/usr/bin/env bash
# Which line goes where, through the real binary: results (verdicts, facts,
# records, the video's line) on standard output, errors and warnings on
# standard error with the program's name in front, so that
# `quillmarsh --verify *.qmreplay > report.txt` keeps the report and still
# shows what went wrong. Each row is a command, its status, a line each
# stream must hold (or nothing at all), and neither stream may hold the
# other's line.
# Usage: output_streams.sh PATH_TO_QUILLMARSH (from the repository root).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

good=$repo_root/tests/replays/death-restart.qmreplay
victory=$repo_root/tests/replays/victory.qmreplay
# One byte flipped in the middle: the checksum tells it.
damaged=$work/damaged.qmreplay
cp "$good" "$damaged"
printf '\xff' | dd of="$damaged" bs=1 seek=1200 conv=notrunc status=none
desynchronised_copy "$good" "$work/changed.qmreplay"
# A settings file with one line the game cannot read; only what shows the
# game (a session, a watched replay, an export) reads the settings.
settings=$XDG_CONFIG_HOME/quillmarsh/settings.ini
mkdir -p "$(dirname "$settings")"
printf 'fullscreen = off\ncolour = blue\n' >"$settings"
bad_line="quillmarsh: $settings line 2: unknown setting \"colour\""

# Does a line of the file $1 match the pattern $2 (a shell pattern)?
has_line() {
  local line
  while IFS= read -r line; do
    # shellcheck disable=SC2053  # the pattern is meant to match
    [[ "$line" == $2 ]] && return 0
  done <"$1"
  return 1
}

# needs a display | status | a line of standard output (empty: none at all)
# | a line of standard error (likewise) | the arguments
rows=(
  "none|2||quillmarsh: cannot open $work/missing.qmreplay: No such file or directory|--verify $work/missing.qmreplay"
  "none|2||quillmarsh: $damaged: the replay is damaged: its checksum does not match its contents|--verify $damaged"
  "display|2||quillmarsh: $damaged: the replay is damaged: its checksum does not match its contents|--replay $damaged"
  "none|0|$good: replay verified: 11784 passes*||--verify $good $victory"
  "none|2|$good: replay verified: 11784 passes*|quillmarsh: $damaged: the replay is damaged: *|--verify $good $damaged"
  "none|1|replay desynchronised*||--verify $work/changed.qmreplay"
  "none|2||quillmarsh: option '--speed' does not go with --verify *|--verify $good --speed 70"
  "none|2||quillmarsh: option '--speed' does not go with --replay *|--replay $good --speed 100"
  "none|2||quillmarsh: option '--no-record' does not go with --replay|--replay $good --no-record"
  "none|2||quillmarsh: unknown option '--bogus'|--bogus"
  "none|0|no records yet||--records"
  "none|2||quillmarsh: no replay to watch: $XDG_DATA_HOME/quillmarsh/replays holds none|--replay last"
  "none|1||quillmarsh: no graphical display to open the window on (is DISPLAY set?)|"
  "display|0|Video saved: $work/clip.mp4 (60 frames, 0:01)|$bad_line|--replay $good --export-video $work/clip.mp4 --to 1"
)
for row in "${rows[@]}"; do
  IFS='|' read -r needs want out err args <<<"$row"
  read -r -a words <<<"$args"
  status=0
  if [ "$needs" = display ]; then
    "$game" "${words[@]}" >"$work/out.txt" 2>"$work/err.txt" || status=$?
  else
    env -u DISPLAY -u WAYLAND_DISPLAY "$game" "${words[@]}" >"$work/out.txt" 2>"$work/err.txt" || status=$?
  fi
  said="standard output: $(cat "$work/out.txt"); standard error: $(cat "$work/err.txt")"
  [ "$status" -eq "$want" ] || fail "'$args': status $status, not $want; $said"
  sanitizer_clean "$work/err.txt" || fail "'$args': sanitizer report"
  if [ -z "$out" ]; then
    [ ! -s "$work/out.txt" ] || fail "'$args': something on standard output; $said"
  else
    has_line "$work/out.txt" "$out" || fail "'$args': no line '$out' on standard output; $said"
    ! has_line "$work/err.txt" "$out" || fail "'$args': '$out' on standard error too"
  fi
  if [ -z "$err" ]; then
    [ ! -s "$work/err.txt" ] || fail "'$args': something on standard error; $said"
  else
    has_line "$work/err.txt" "$err" || fail "'$args': no line '$err' on standard error; $said"
    ! has_line "$work/out.txt" "$err" || fail "'$args': '$err' on standard output too"
  fi
  echo "'$args': status $status; out: $(head -n 1 "$work/out.txt"); err: $(head -n 1 "$work/err.txt")"
done

# Several files: a verdict line each on standard output, in their order; the
# file that cannot be read only on standard error.
env -u DISPLAY "$game" --verify "$good" "$damaged" "$victory" >"$work/out.txt" 2>"$work/err.txt" || true
[ "$(cut -d: -f1 "$work/out.txt" | tr '\n' ' ')" = "$good $victory " ] ||
  fail "the report of three replays is not the two verdicts: $(cat "$work/out.txt")"
[ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "not one error for the damaged replay: $(cat "$work/err.txt")"
echo "PASS: results on standard output, errors and warnings on standard error, each with its status"
