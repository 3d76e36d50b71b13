#!/usr/bin/env bash
# Runs the real binary with no audio device (OpenAL Soft told to use a driver
# that does not exist): it must say once on standard output that it runs
# silent, print nothing about audio on standard error, however many sounds the
# game plays, and play on. It binds the keys on the title screen, drops into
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

said=$(cat "$work/out.txt")
[ "$said" = "No audio device: the game runs silent." ] ||
  fail "standard output is not the one line about the audio device: $said"
if grep -Ei "openal|AL lib|audio|sound" "$work/err.txt"; then
  fail "audio messages on standard error"
fi
echo "PASS: no audio device: one line on standard output, nothing about audio on standard error"
