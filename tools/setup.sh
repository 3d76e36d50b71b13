#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and benchmarks need (only the
# missing ones), then configures and builds into the folder given (default build/).
# Usage: tools/setup.sh [BUILD_DIR] [extra cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
shift || true

packages=(g++ cmake make pkg-config libsfml-dev libopenal-dev libgtest-dev libbenchmark-dev
          xvfb xauth xdotool x11-utils imagemagick python3-xlib libx11-dev libxtst-dev libgl1-mesa-dri
          dpkg-dev file appstream desktop-file-utils groff-base lintian)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$root/$build" "$@" >/dev/null
cmake --build "$root/$build" -j"$(nproc)"
