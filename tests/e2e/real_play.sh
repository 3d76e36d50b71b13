#!/usr/bin/env bash
# Plays the real binary for more than a minute: binds the keyboard, jumps at
# the pedestal for the projectile (which closes the entrance and starts the
# waves), throws, jumps, pauses, resizes, then waits by the right wall where
# the zombies come in until they kill the player, restarts with Jump, does it
# all again and closes the window on the game-over screen. Checks the picture
# at each step, the exit status and, in the sanitizer build, that no report was
# printed. Usage: real_play.sh PATH_TO_QUILLMARSH (from the repository root).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

# On a failure the screenshots are kept for a look.
fail() {
  echo "FAIL: $*"
  echo "--- standard error of the game:"
  tail -n 40 "$work/err.txt" || true
  keep_work=1
  echo "screenshots and output kept in $work"
  exit 1
}

started=$(date +%s)
start_game

expect_px() {  # x y colour what
  local seen
  seen=$(px "$1" "$2")
  [ "$seen" = "$3" ] || fail "$4: pixel ($1, $2) of $(basename "$shot") is $seen, not $3"
}

paper=222,238,214
black=0,0,0
# Spots of the 800x600 window (twice the arena's pixels): open air high on
# the left and right (the entrance above the pedestal is in the library).
# The arena view starts at its row 2: window y = 2 * (arena y - 2).
air_left="120 96"
air_right="680 96"

# The game-over darkness leaves a circle of 50 arena pixels around the body:
# both high spots, 280 apart, cannot be lit at once.
is_game_over() {
  snap "$1"
  [ "$(px $air_left)" = "$black" ] && [ "$(px $air_right)" = "$black" ]
}

# Waits by the right wall, where every other zombie of the first wave appears,
# fidgeting and jumping now and then, until the player is dead.
die_by_the_right_wall() {
  local deadline=$(( $(date +%s) + 120 )) round=0
  hold d 2.5
  while [ "$(date +%s)" -lt "$deadline" ]; do
    round=$((round + 1))
    case $((round % 4)) in
      0) hold w 0.25 ;;
      1) hold a 0.12 ;;
      *) hold d 0.3 ;;
    esac
    if is_game_over "dying_$1_$round"; then return 0; fi
  done
  fail "the player was still alive after two minutes by the right wall ($1)"
}

# The title: device choice with the Left key held on, then the other four.
snap title
expect_px 40 40 "$stone" "title"
hold a 3.5
hold s 2
hold d 2
hold w 2
hold j 2
sleep 2.5  # the title leaves 60 frames after the last binding, then the player drops in

snap arena
expect_px $air_left "$paper" "arena"
expect_px $entrance "$paper" "open entrance before the run"

take_projectile first
sleep 1.2  # the music fades in over a second; then the countdown banner shows
snap banner
# The countdown bar: black frame, cyan fill shrinking from the right.
expect_px 210 121 "0,255,255" "wave countdown bar"

hold w 0.3              # jump
hold j 0.8              # charge and throw
hold w 0.3

hold Escape 0.15
snap paused
[ "$(px $air_left)" != "$paper" ] || fail "Escape did not pause"
hold Escape 0.15
snap unpaused
expect_px $air_left "$paper" "unpaused"

resize_to_1000x750
snap resized
# The arena fills the larger window: 2.5 window pixels per arena pixel.
expect_px 150 120 "$paper" "open air in the resized window"
expect_px 20 370 "$stone" "left wall in the resized window"
xdotool windowsize "$wid" 800 600
sleep 0.5

die_by_the_right_wall first
first_death=$(date +%s)
echo "first death after $((first_death - started)) s"
sleep 3
snap game_over
expect_px $air_left "$black" "game-over darkness"

hold w 0.3  # restart
sleep 1
snap restarted
expect_px $air_left "$paper" "arena after the restart"
expect_px $entrance "$paper" "entrance open again after the restart"

sleep 1.5  # the new player drops in and lands
take_projectile second
die_by_the_right_wall second
played=$(( $(date +%s) - started ))
echo "second death after $played s"
[ "$played" -ge 60 ] || fail "only $played s of play"
sleep 1

close_and_check "on the game-over screen"
grep -q "static! setting old prevSong" "$work/out.txt" || fail "the game-over noise never started"
echo "PASS: $played s of play, two deaths, a restart, closed on the game-over screen with status 0"
