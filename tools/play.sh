#!/usr/bin/env bash
# Installs what building and playing need, builds the game alone and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" --play build
cd "$root"
exec "$root/build/quillmarsh"
