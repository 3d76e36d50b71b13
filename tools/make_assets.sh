#!/bin/sh
# Regenerates every asset of the game from the data in tools/:
#   gfx/*.png, gfx/font/Tiny_04b.ttf, sfx/*.wav, sfx/*.ogg
# The output is byte-for-byte the same on every run.
# Needs Debian's python3-numpy, python3-fontforge and vorbis-tools (oggenc).
set -eu
cd "$(dirname "$0")/.."
PY=/usr/bin/python3
# FontForge stamps the TTF head table with the build time unless told a date.
SOURCE_DATE_EPOCH=1700000000
export SOURCE_DATE_EPOCH
$PY tools/make_pictures.py gfx
$PY tools/make_font.py gfx/font/Tiny_04b.ttf 2>/dev/null
$PY tools/make_sfx.py sfx
$PY tools/make_music.py sfx
