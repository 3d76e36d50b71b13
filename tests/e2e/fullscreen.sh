#!/usr/bin/env bash
# Fullscreen on the real binary: F11 makes a borderless window over the whole
# 1280x1024 screen with the 4:3 picture centred between black bars, F11 again
# brings back the 800x600 window; with F11 bound as Jump it jumps instead.
# Usage: fullscreen.sh PATH_TO_QUILLMARSH (from the repository root).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

start_game
bind_controls a s d w j

xdotool key F11
find_window 1280x1024
# The picture is 1280x960 from y = 32, at 3.2 screen pixels per arena pixel.
[ "$(window_pixel 640 10)" = "0,0,0" ] || fail "no black bar above the picture"
[ "$(window_pixel 640 1015)" = "0,0,0" ] || fail "no black bar below the picture"
[ "$(window_pixel 192 195)" = "222,238,214" ] || fail "open air of the arena is not at world (60, 50)"
[ "$(window_pixel 25 505)" = "78,74,78" ] || fail "the left wall is not at world (8, 148)"

xdotool key F11
find_window 800x600
[ "$(window_pixel 120 96)" = "222,238,214" ] || fail "open air is not back at (120, 96)"
close_and_check "after fullscreen and back"

# F11 bound as Jump: holding it jumps and the window stays as it is. Once the
# player's landing on the central platform, left of the pedestal, is over
# (the hearts shown above it for a second have gone), the strip above it
# holds still until the jump (the pedestal's sparkles, right of it, do not).
start_game
bind_controls a s d F11 j
wait_until_landed "before the jump"
import -window "$wid" "$work/still1.png"
sleep 0.3
import -window "$wid" "$work/still2.png"
hold_until_true F11 player_off_the_ground || fail "holding F11 bound as Jump did not jump"
cp "$shot" "$work/jump.png"
strip() { /usr/bin/convert "$work/$1.png" -crop 100x220+250+10 +repage "$work/$1-strip.png"; }
strip still1; strip still2; strip jump
still=$(/usr/bin/compare -metric AE "$work/still1-strip.png" "$work/still2-strip.png" null: 2>&1 || true)
jumped=$(/usr/bin/compare -metric AE "$work/still2-strip.png" "$work/jump-strip.png" null: 2>&1 || true)
[ "$still" = "0" ] || fail "the arena was not still before the jump ($still pixels changed)"
[ "$jumped" != "0" ] || fail "holding F11 bound as Jump changed nothing"
find_window 800x600
close_and_check "with F11 bound as Jump"
echo "PASS: F11 to fullscreen with bars and back to 800x600; F11 bound as Jump jumps ($jumped pixels changed)"
