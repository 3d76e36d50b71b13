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

# Holds a key until the window's pixel at (x, y) turns the wanted colour.
hold_until() {
  local key=$1 x=$2 y=$3 want=$4
  xdotool keydown "$key"
  for _ in $(seq 1 150); do
    [ "$(window_pixel "$x" "$y")" = "$want" ] && break
    sleep 0.1
  done
  xdotool keyup "$key"
  [ "$(window_pixel "$x" "$y")" = "$want" ] || fail "holding $key did not turn ($x, $y) to $want"
  sleep 0.3
}

# The same bindings as title_to_arena.sh: the device, then a s d w j.
panel=$(window_pixel 580 318)
xdotool keydown a
for _ in $(seq 1 150); do
  [ "$(window_pixel 580 318)" != "$panel" ] && break
  sleep 0.1
done
bound_row="81,91,98"
hold_until a 786 360 "$bound_row"
i=1
for key in s d w; do
  hold_until "$key" 786 $((360 + 50 * i)) "$bound_row"
  i=$((i + 1))
done
hold_until j 120 96 "222,238,214"
sleep 1  # the player lands: a sound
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
