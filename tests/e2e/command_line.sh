#!/usr/bin/env bash
# The real binary's command line: --help and --version need no display, a
# session without a display says so in one line on standard error and exits 1
# (no abort), and a wrong option (or a speed not offered, or an option that
# would do nothing for what is asked) exits 2 with one line and the usage on
# standard error. Which stream each other line goes to: output_streams.sh.
# Usage: command_line.sh PATH_TO_QUILLMARSH
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

# Runs the game with no display at all; sets status, out and err.
run_without_display() {
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$game" "$@" >"$work/out.txt" 2>"$work/err.txt" || status=$?
}

run_without_display --help
[ "$status" -eq 0 ] || fail "--help exited with $status"
grep -q -- '--fullscreen' "$work/out.txt" && grep -q -- '--replay' "$work/out.txt" &&
  grep -qi 'escape' "$work/out.txt" && grep -q -- '--speed PERCENT' "$work/out.txt" ||
  fail "--help lacks the options or the controls"

run_without_display --version
[ "$status" -eq 0 ] || fail "--version exited with $status"
grep -qx 'quillmarsh [0-9]*\.[0-9]*\.[0-9]*' "$work/out.txt" || fail "--version printed $(cat "$work/out.txt")"

run_without_display
[ "$status" -eq 1 ] || fail "without a display: exit status $status, not 1"
[ ! -s "$work/out.txt" ] || fail "without a display: something on standard output: $(cat "$work/out.txt")"
[ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "without a display: not one line: $(cat "$work/err.txt")"
grep -q '^quillmarsh: .*display' "$work/err.txt" || fail "without a display, the line does not say why"

for wrong in "--bogus" "--replay" "--verify" "stray" "--records --speed 70" "--rebuild-records --windowed"; do
  run_without_display $wrong
  [ "$status" -eq 2 ] || fail "'$wrong': exit status $status, not 2"
  [ ! -s "$work/out.txt" ] || fail "'$wrong': something on standard output: $(cat "$work/out.txt")"
  head -n 1 "$work/err.txt" | grep -q '^quillmarsh: ' || fail "'$wrong': first line is $(head -n 1 "$work/err.txt")"
  grep -qi 'usage' "$work/err.txt" || fail "'$wrong': no usage"
done
run_without_display --records --speed 70
head -n 1 "$work/err.txt" | grep -qx "quillmarsh: option '--speed' does not go with --records" ||
  fail "--records --speed 70: first line is $(head -n 1 "$work/err.txt")"

# A speed the game does not offer names the ones it does.
for wrong in "--speed 45" "--speed=75" "--speed 110" "--speed"; do
  run_without_display $wrong
  [ "$status" -eq 2 ] || fail "'$wrong': exit status $status, not 2"
  head -n 1 "$work/err.txt" | grep -q "^quillmarsh: option '--speed' .*50, 60, 70, 80, 90 or 100" ||
    fail "'$wrong': first line is $(head -n 1 "$work/err.txt")"
done
echo "PASS: --help, --version and no display without a window; wrong options, speeds and options that do nothing exit 2"
