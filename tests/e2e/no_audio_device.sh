#!/usr/bin/env bash
# Runs the real binary with no audio device (OpenAL Soft told to use a driver
# that does not exist): it must say once on standard error that it runs
# silent, a warning like any other, print nothing else about audio and
# nothing at all on standard output, however many sounds the game plays, and
# play on. It binds the keys on the title screen, drops into
# the arena (the landing sound) and jumps about a little, then closes.
# Usage: no_audio_device.sh PATH_TO_QUILLMARSH (run from the repository root).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

export ALSOFT_DRIVERS=nosuchdriver
start_game

bind_controls a s d w j
wait_until_standing "after dropping in"  # the landing is a sound
for _ in 1 2 3; do
  hold w 0.3
  hold d 0.3
done
close_and_check "without an audio device"

warning="quillmarsh: No audio device: the game runs silent."
[ ! -s "$work/out.txt" ] || fail "standard output is not empty: $(cat "$work/out.txt")"
[ "$(grep -cxF "$warning" "$work/err.txt")" -eq 1 ] || fail "the warning is not said once on standard error"
if grep -vxF "$warning" "$work/err.txt" | grep -Ei "openal|AL lib|audio|sound"; then
  fail "other audio messages on standard error"
fi
echo "PASS: no audio device: one warning on standard error, nothing else about audio"
