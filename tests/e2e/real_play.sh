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

started=$(date +%s)
start_game

restarted() {
  hold w 0.3
  pixel_is $air_left "$paper"
}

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

# The darkness falls at once when the player dies: by the right wall, it
# covers the top left corner of the arena from the first frame on.
is_dead() {
  snap "$1"
  [ "$(px 4 4)" = "$black" ]
}

# Waits by the right wall, where every other zombie of the first wave appears,
# fidgeting and jumping now and then, until the player is dead, then until
# the darkness has closed in. The fidgeting stops as soon as the player is
# dead: Jump would start a new run once the darkness has closed in, however
# long a look at the screen took. The bound is a generous one: the zombies
# take under a minute at the game's own speed.
die_by_the_right_wall() {
  local deadline=$(( $(date +%s) + 300 )) round=0
  hold d 2.5
  until is_dead "dying_$1_$round"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "the player was still alive after five minutes by the right wall ($1)"
    round=$((round + 1))
    case $((round % 4)) in
      0) hold w 0.25 ;;
      1) hold a 0.12 ;;
      *) hold d 0.3 ;;
    esac
  done
  within "$patience" is_game_over "game_over_$1" || fail "the darkness did not close in ($1)"
}

# The title: device choice with the Left key held on, then the other four.
snap title
expect_px 40 40 "$stone" "title"
bind_controls a s d w j

snap arena
expect_px $air_left "$paper" "arena"
expect_px $entrance "$paper" "open entrance before the run"

take_projectile first
# The run's countdown banner: black frame, cyan fill shrinking from the right.
within "$patience" pixel_is 210 121 "0,255,255" || fail "no wave countdown bar at (210, 121)"

hold w 0.3              # jump
hold j 0.8              # charge and throw
hold w 0.3

press_until Escape pixel_is_not $air_left "$paper" || fail "Escape did not pause"
press_until Escape pixel_is $air_left "$paper" || fail "Escape did not unpause"

resize_to_1000x750
# The arena fills the larger window: 2.5 window pixels per arena pixel.
within "$patience" pixel_is 150 120 "$paper" || fail "no open air at (150, 120) of the resized window"
snap resized
expect_px 20 370 "$stone" "left wall in the resized window"
xdotool windowsize "$wid" 800 600
within "$patience" window_size_is 800x600 || fail "the window is $(window_size), not 800x600 again"

die_by_the_right_wall first
first_death=$(date +%s)
echo "first death after $((first_death - started)) s"
snap game_over
expect_px $air_left "$black" "game-over darkness"

# Jump restarts once the darkness has closed in, which takes a moment:
# pressed again until the arena is back.
within "$patience" restarted || fail "Jump did not restart the game"
snap restarted
expect_px $air_left "$paper" "arena after the restart"
expect_px $entrance "$paper" "entrance open again after the restart"

take_projectile second  # once the new player has dropped in and landed
die_by_the_right_wall second
played=$(( $(date +%s) - started ))
echo "second death after $played s"
[ "$played" -ge 60 ] || fail "only $played s of play"

close_and_check "on the game-over screen"
# The game-over noise starts with the darkness, before it closes in.
grep -q "static! setting old prevSong" "$work/out.txt" || fail "the game-over noise never started"
echo "PASS: $played s of play, two deaths, a restart, closed on the game-over screen with status 0"
