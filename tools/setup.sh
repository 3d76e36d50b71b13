#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and benchmarks need (only the
# missing ones), then configures and builds everything into the folder given
# (default build/). With --play, only what building and playing the game needs
# is installed, and only the game is built.
# Usage: tools/setup.sh [--play] [BUILD_DIR] [extra cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
play=no
if [ "${1:-}" = --play ]; then
  play=yes
  shift
fi
build=${1:-build}
shift || true

packages=(g++ cmake make pkg-config libsfml-dev libopenal-dev libx11-dev libxrandr-dev
          libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev)
if [ "$play" = no ]; then
  # ffmpeg: its ffprobe and ffmpeg programs check the exported videos in the tests.
  packages+=(libgtest-dev libbenchmark-dev ffmpeg
             xvfb xauth xdotool x11-utils imagemagick python3-xlib libxtst-dev libgl1-mesa-dri
             dpkg-dev file appstream desktop-file-utils groff-base lintian)
fi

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

# Play and test share build/: each says which targets it wants, so that what
# one configured does not stick for the other. Options given after these win.
if [ "$play" = yes ]; then
  cmake -S "$root" -B "$root/$build" -DQUILLMARSH_TESTS=OFF -DQUILLMARSH_BENCHMARKS=OFF "$@" >/dev/null
  cmake --build "$root/$build" --target quillmarsh -j"$(nproc)"
else
  cmake -S "$root" -B "$root/$build" -DQUILLMARSH_TESTS=ON -DQUILLMARSH_BENCHMARKS=ON "$@" >/dev/null
  cmake --build "$root/$build" -j"$(nproc)"
fi
