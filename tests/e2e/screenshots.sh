#!/usr/bin/env bash
# Screenshots on the real binary: F12 saves the picture of the pass as a PNG
# in the Quillmarsh folder of the pictures folder that user-dirs.dirs names, at
# the window's whole-pixel scale without the bars, and says so in one line;
# each press saves a file of its own; a folder that cannot be made costs one
# line and play goes on; the session verifies (a shot draws its pass once);
# F12 works while a replay is watched, which verifies too; and F12 bound as a
# control takes no screenshot.
# Usage: screenshots.sh PATH_TO_QUILLMARSH (from the repository root).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

export HOME=$work/home
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
# As xdg-user-dirs writes it; a name with a blank, made by the game.
printf '# written by xdg-user-dirs-update\nXDG_PICTURES_DIR="$HOME/My art"\n' \
  >"$XDG_CONFIG_HOME/user-dirs.dirs"
pictures="$HOME/My art/Quillmarsh"

shots() { { find "$pictures" -maxdepth 1 -type f 2>/dev/null || true; } | sort; }
shot_count() { shots | grep -c . || true; }
png_size() { identify -format '%wx%h' "$1"; }
png_pixel() {
  /usr/bin/convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

# The game's lines about screenshots: those saved on its standard output,
# then those not saved on its standard error (after the program's name).
shot_lines() {
  grep '^Screenshot saved: ' "$work/out.txt" || true
  sed -n 's/^quillmarsh: \(Screenshot not saved: \)/\1/p' "$work/err.txt"
}
# Presses F12 and waits for the game's line about it, the $1-th of
# shot_lines (a shot not saved is only ever the last one taken); sets `said`
# to that line.
take_shot() {
  xdotool key F12
  within "$patience" shot_said "$1" || fail "no line about screenshot $1 after F12"
}
shot_said() {
  said=$(shot_lines | sed -n "$1p")
  [ -n "$said" ]
}

# $1: the line said; $2: the size the picture must have. Checks that the line
# names a new PNG of that size in the pictures folder, the only file there
# that was not there before ($3, a list of the files before).
expect_saved() {
  local path=${1#Screenshot saved: } new
  [ "$path" != "$1" ] || fail "not saved: $1"
  new=$(comm -13 <(printf '%s\n' "$3") <(shots))
  [ "$new" = "$path" ] || fail "said '$path', new in the folder: '$new'"
  [ "$(png_size "$path")" = "$2" ] || fail "$path is $(png_size "$path"), not $2"
}

# 1. In play: a shot of the 800x600 window before the run; the projectile
# taken, one once the first wave is on, whose spawn markers take random
# numbers whenever the pass is drawn; one of the fullscreen picture.
start_game
bind_controls a s d w j
before=$(shots)
take_shot 1
expect_saved "$said" 800x600 "$before"
first=${said#Screenshot saved: }
[[ "$(basename "$first")" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}\.png$ ]] ||
  fail "the name $(basename "$first") is not the date and time"
# The arena as the window shows it, at twice its pixels: open air at world
# (60, 50), the left wall at (8, 148) (the view starts at the arena's row 2).
[ "$(png_pixel "$first" 120 96)" = "222,238,214" ] || fail "no open air at (120, 96) of the shot"
[ "$(png_pixel "$first" 16 292)" = "78,74,78" ] || fail "no left wall at (16, 292) of the shot"

take_projectile first
wait_for_wave_start  # the first wave's markers follow
before=$(shots)
take_shot 2
expect_saved "$said" 800x600 "$before"
# A throw: its trail is made of random numbers, and so shows in the replay's
# digests any the shot took from the game.
hold j 0.8

xdotool key F11
find_window 1280x1024
before=$(shots)
take_shot 3
expect_saved "$said" 1200x900 "$before"
# Three pixels an arena pixel, from the picture's first row: no bar above it.
fullscreen_shot=${said#Screenshot saved: }
[ "$(png_pixel "$fullscreen_shot" 24 438)" = "78,74,78" ] || fail "no left wall at (24, 438) of the fullscreen shot"
[ "$(png_pixel "$fullscreen_shot" 180 147)" = "222,238,214" ] || fail "no open air at (180, 147) of the fullscreen shot"
xdotool key F11
find_window 800x600

# A folder that cannot be made: one line, and the game plays on.
mv "$pictures" "$work/kept"
: >"$pictures"
take_shot 4
[[ "$said" == "Screenshot not saved: "*"$pictures"* ]] || fail "unexpected line: $said"
grep -q '^quillmarsh: Screenshot not saved: ' "$work/err.txt" || fail "the refusal is not on standard error"
rm "$pictures"
mv "$work/kept" "$pictures"
hold d 0.4
close_and_check "after screenshots in play"
[ "$(shot_lines | grep -c .)" -eq 4 ] || { cat "$work/out.txt" "$work/err.txt"; fail "not four lines about screenshots"; }
[ -z "$(find "$HOME" -name '*.partial-*')" ] || fail "a temporary file was left: $(find "$HOME" -name '*.partial-*')"
echo "in play: $(shot_count) shots, 800x600 twice and 1200x900; unmakeable folder: $said"

# 2. The session verifies: the shots took nothing from the game.
recorded=("$XDG_DATA_HOME"/quillmarsh/replays/*.qmreplay)
[ ${#recorded[@]} -eq 1 ] && [ -f "${recorded[0]}" ] || fail "no replay recorded: ${recorded[*]}"
status=0
"$game" --replay "${recorded[0]}" --verify >"$work/verify.out" 2>"$work/verify.err" || status=$?
[ "$status" -eq 0 ] || { cat "$work/verify.out"; fail "the session with screenshots did not verify ($status)"; }
sanitizer_clean "$work/verify.err" || fail "sanitizer report while verifying"
verdict=$(grep '^replay verified: ' "$work/verify.out") || fail "no verdict line"
passes=$(awk '{print $3}' <<<"$verdict")
echo "session with screenshots: $verdict"

# 3. Watching it at four passes a frame (Tab), from the arena on: a shot
# every half second to the end, where the playback verifies.
before=$(shots)
window_title="Quillmarsh replay" start_game --replay "${recorded[0]}"
hold_until Tab 120 96 "222,238,214"
xdotool keydown Tab
take_shot 1
expect_saved "$said" 800x600 "$before"
# The verdict is said as soon as the replay ends. Each shot slows the replay
# down, the more so on a busy machine, so the bound is not the clock: a shot
# is one frame at the least, four passes, so the replay has ended by the
# time a quarter of its passes have been shot.
taken=1
until grep -q '^replay verified: ' "$work/out.txt"; do
  taken=$((taken + 1))
  [ "$taken" -le $(( passes / 4 + 10 )) ] || { cat "$work/out.txt"; fail "the watched replay did not verify to its end"; }
  take_shot "$taken"
  sleep 0.5
done
xdotool keyup Tab
close_and_check "after watching with screenshots"
saved=$(grep -c '^Screenshot saved: ' "$work/out.txt")
[ "$saved" -eq "$(shot_lines | grep -c .)" ] || fail "a screenshot not saved while watching"
echo "watched: $saved shots; $(grep '^replay verified' "$work/out.txt")"

# 4. F12 bound as Jump: holding it on the title binds it, pressing it in the
# arena jumps; neither takes a screenshot. A shot would be saved as the pass
# that saw the press is drawn, before the jump shows.
before=$(shots)
start_game
bind_controls a s d F12 j
wait_until_standing "with F12 bound as Jump"
hold_until_true F12 player_off_the_ground || fail "F12 bound as Jump did not jump"
close_and_check "with F12 bound as Jump"
[ "$(shots)" = "$before" ] || fail "a screenshot with F12 bound: $(comm -13 <(printf '%s\n' "$before") <(shots))"
[ -z "$(shot_lines)" ] || fail "a line about a screenshot with F12 bound: $(shot_lines)"
echo "PASS: F12 saves whole-pixel PNGs in the pictures folder, in play and while watching; replays verify; F12 bound is a control ($(shot_count) files)"
