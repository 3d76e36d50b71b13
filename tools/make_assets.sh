#!/bin/sh
# Regenerates every asset of the game from the data in tools/:
#   gfx/*.png, gfx/font/Tiny_04b.ttf, sfx/*.wav, sfx/*.ogg
# The output is byte-for-byte the same on every run.
# Needs Debian's python3-numpy, python3-fontforge and vorbis-tools (oggenc):
# the missing ones are installed first with apt-get, as tools/setup.sh does
# (as root, or through sudo). A step that fails says which, and the script
# stops with status 1.
set -eu
cd "$(dirname "$0")/.."
PY=/usr/bin/python3

step="checking the packages"
trap 'status=$?; [ "$status" -eq 0 ] || echo "make_assets: failed while $step (exit status $status)" >&2' EXIT

missing=""
for p in python3 python3-numpy python3-fontforge vorbis-tools; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  step="installing$missing"
  echo "Installing:$missing"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  # shellcheck disable=SC2086 # one word per package
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
fi

# FontForge stamps the TTF head table with the build time unless told a date.
SOURCE_DATE_EPOCH=1700000000
export SOURCE_DATE_EPOCH

step="drawing the pictures (tools/make_pictures.py gfx)"
$PY tools/make_pictures.py gfx
# FontForge prints its banner and notes on standard error even when all goes
# well: they are kept aside and shown only if the step fails.
step="making the font (tools/make_font.py gfx/font/Tiny_04b.ttf)"
font_log=$(mktemp)
if ! $PY tools/make_font.py gfx/font/Tiny_04b.ttf 2>"$font_log"; then
  cat "$font_log" >&2
  rm -f "$font_log"
  exit 1
fi
rm -f "$font_log"
step="making the sound effects (tools/make_sfx.py sfx)"
$PY tools/make_sfx.py sfx
step="making the music (tools/make_music.py sfx)"
$PY tools/make_music.py sfx
step="done"
