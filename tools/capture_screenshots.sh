#!/usr/bin/env bash
# Captures the README's pictures into docs/screenshots/ under Xvfb: the title,
# a busy wave, the boss, the game-over screen and the victory screen, each
# posed by build/quillmarsh_showcase in a real 800x600 game window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" build
cd "$root"
mkdir -p docs/screenshots
export ALSOFT_DRIVERS=null
for scene in title arena boss gameover victory; do
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    build/quillmarsh_showcase "$scene" "docs/screenshots/$scene.png" >/dev/null
  echo "docs/screenshots/$scene.png"
done
