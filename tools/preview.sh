#!/bin/sh
# Contact sheet of every picture in gfx/, scaled up 6x, each shown on the
# arena's paper colour and on the stone of the tiles. Writes out/preview.png.
set -eu
cd "$(dirname "$0")/.."
out=out/preview
rm -rf "$out"
mkdir -p "$out"
scale=${SCALE:-600}
for f in gfx/*.png; do
    n=$(basename "$f" .png)
    for bg in '#DEEED6' '#4E4A4E'; do
        convert "$f" -filter point -resize "${scale}%" -background "$bg" -flatten \
            -bordercolor "$bg" -border 6 "$out/$n-${bg#\#}.png"
    done
    convert "$out/$n-DEEED6.png" "$out/$n-4E4A4E.png" +append \
        -background white -gravity center -font DejaVu-Sans label:"$n" -append "$out/$n.png"
    rm "$out/$n-DEEED6.png" "$out/$n-4E4A4E.png"
done
montage "$out"/*.png -tile 3x -geometry +8+8 -background white out/preview.png
echo out/preview.png
