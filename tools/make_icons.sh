#!/usr/bin/env bash
# Renders the desktop icons from the 32x32 window icon as crisp pixel art:
# whole-number enlargements with nearest-neighbour sampling (64, 128, 256),
# the picture itself (32) and a nearest-neighbour half-size picture (16); the
# sizes that are no multiple of those (22, 24, 48) get the 16 or 32 px picture
# centred on a transparent canvas rather than a blurry in-between scale (48
# triples the half-size art instead when halving the picture loses nothing).
# The PNGs carry no timestamps, so reruns give the same bytes. The Windows
# program's icon is then made of six of them (tools/make_ico.py).
# Usage: tools/make_icons.sh [SOURCE_PNG] [OUTPUT_DIR] [ICO]
#   defaults: gfx/icon.png, packaging/icons (one NxN/quillmarsh.png per size)
#   and packaging/windows/quillmarsh.ico
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source=${1:-$root/gfx/icon.png}
out=${2:-$root/packaging/icons}
ico=${3:-$root/packaging/windows/quillmarsh.ico}

if [ ! -f "$source" ]; then
  echo "make_icons: no source picture $source" >&2
  exit 1
fi
geometry=$(identify -format '%wx%h' "$source")
if [ "$geometry" != 32x32 ]; then
  echo "make_icons: $source is $geometry, expected 32x32" >&2
  exit 1
fi

write() {  # write SIZE CONVERT-OPERATIONS...: renders one size from the source
  local size=$1
  shift
  mkdir -p "$out/${size}x${size}"
  convert "$source" -alpha on -filter point "$@" \
    -strip -define png:exclude-chunks=date,time \
    "PNG32:$out/${size}x${size}/quillmarsh.png"
}
pad=(-background none -gravity center -extent)  # + WxH: centre on a transparent canvas

write 16 -resize 50%
write 22 -resize 50% "${pad[@]}" 22x22
write 24 -resize 50% "${pad[@]}" 24x24
write 32
# The window icon is drawn with doubled pixels; when halving it loses nothing,
# 48 px is the art itself tripled rather than the 32 px picture with a margin.
doubled=$(convert "$source" -alpha on -filter point -resize 50% -resize 200% png:- |
  compare -metric AE "$source" - null: 2>&1 || true)
if [ "$doubled" = 0 ]; then
  write 48 -resize 150%
else
  write 48 "${pad[@]}" 48x48
fi
write 64 -resize 200%
write 128 -resize 400%
write 256 -resize 800%

# The sizes Explorer shows, from its smallest list to its largest tiles.
/usr/bin/python3 "$root/tools/make_ico.py" "$ico" \
  "$out"/{16x16,24x24,32x32,48x48,64x64,256x256}/quillmarsh.png
