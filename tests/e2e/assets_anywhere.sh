#!/usr/bin/env bash
# The game finds its assets wherever it is started from: from a folder that
# holds none, the build's binary reads the repository's (beside its own
# folder) and shows the title screen with its text, as from the repository
# root, saying nothing about loading; --verify from there verifies with no
# loader line. A copy of the binary alone, with the assets nowhere, prints the
# loader's lines as it always did.
# Usage: assets_anywhere.sh PATH_TO_QUILLMARSH (run from the repository root).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"

victory=$repo_root/tests/replays/victory.qmreplay
elsewhere=$work/elsewhere
mkdir "$elsewhere"

# "Using Keyboard", the title screen's first caption, in an 800x600 window.
caption_area=140x20+444+300
caption_shown() {
  snap caption &&
    [ "$(/usr/bin/convert "$shot" -crop "$caption_area" +repage -fill black +opaque white \
         -format '%[fx:mean>0]' info:)" = 1 ]
}
# Starts the game in the current folder, waits for the caption, keeps its
# picture as $1.rgb, closes the game and keeps what it printed as $1.out.
title_caption() {
  start_game
  within "$patience" caption_shown || fail "no caption on the title screen ($1)"
  /usr/bin/convert "$shot" -crop "$caption_area" +repage -depth 8 "rgb:$work/$1.rgb"
  close_and_check "$1"
  cp "$work/out.txt" "$work/$1.out"
}

# 1. The title screen, from the repository root and from elsewhere.
cd "$repo_root"
title_caption from_root
cd "$elsewhere"
title_caption from_elsewhere
cmp -s "$work/from_root.rgb" "$work/from_elsewhere.rgb" ||
  fail "the title's caption started from elsewhere differs from the one started from the repository root"
if grep -n "Error loading\|already been loaded\|Unable to\|ERROR" "$work/from_elsewhere.out"; then
  fail "started from elsewhere, the game reports assets it could not load"
fi
echo "the title from elsewhere: its caption as from the repository root, nothing said about loading"

# 2. A replay verified from elsewhere, given by its absolute path.
status=0
timeout 600 env -u DISPLAY "$game" --verify "$victory" >"$work/verify.out" 2>"$work/verify.err" || status=$?
[ "$status" -eq 0 ] || { cat "$work/verify.out"; fail "--verify from elsewhere exited with $status"; }
sanitizer_clean "$work/verify.err" || fail "--verify from elsewhere: sanitizer report"
grep -q "^replay verified: " "$work/verify.out" || { cat "$work/verify.out"; fail "no verdict from elsewhere"; }
if grep -n "Error loading" "$work/verify.out"; then fail "--verify from elsewhere reports assets it could not load"; fi
echo "--verify from elsewhere: $(grep '^replay verified: ' "$work/verify.out")"

# 3. The binary alone: neither its folder, the one above, nor an installed
# data folder beside it holds the assets, and neither does the working folder.
mkdir "$work/alone"
cp "$game" "$work/alone/quillmarsh"
game=$work/alone/quillmarsh
timeout 600 env -u DISPLAY "$game" --verify "$victory" >"$work/alone_verify.out" 2>"$work/alone_verify.err" || true
sanitizer_clean "$work/alone_verify.err" || fail "--verify of the binary alone: sanitizer report"
loader_lines=$(grep -c '^Error loading: [a-z_]*\.png!$' "$work/alone_verify.out" || true)
[ "$loader_lines" -eq 25 ] ||
  { cat "$work/alone_verify.out"; fail "--verify of the binary alone: $loader_lines loader lines, not one for each of the 25 pictures"; }
start_game
close_and_check "the binary alone"
loader_lines=$(grep -c '^Error loading: [A-Za-z0-9_]*\.\(png\|ttf\|wav\|ogg\)!$' "$work/out.txt" || true)
[ "$loader_lines" -eq 45 ] ||
  { cat "$work/out.txt"; fail "the binary alone: $loader_lines loader lines, not one for each of the 45 files"; }
echo "the binary alone: a loader line for each of the 25 pictures with --verify, for each of the 45 files with a window"

echo "PASS: the assets found from any folder; their loader's lines where there are none"
