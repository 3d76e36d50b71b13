#!/usr/bin/env bash
# The keyboard snapshot against the window library's per-key answers, key code
# by key code, on a display of its own (its XTEST presses reach every client).
set -euo pipefail
source "$(dirname "$0")/lib/game_window.sh"

tests=$(dirname "$game")/tests/quillmarsh_tests
QUILLMARSH_OWN_DISPLAY=1 "$tests" --gtest_filter='KeyboardSnapshot.*' >"$work/out.txt" 2>&1 ||
  { cat "$work/out.txt"; fail "the snapshot and the per-key answers differ"; }
grep -q '^\[  PASSED  \] 1 test' "$work/out.txt" || { cat "$work/out.txt"; fail "the comparison did not run"; }
grep -E '^\[ +OK +\]' "$work/out.txt"
