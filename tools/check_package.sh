#!/usr/bin/env bash
# Checks the Debian package on this very machine, as a player would meet it:
# builds build/quillmarsh_<version>_<arch>.deb, runs Debian's checks on it
# (lintian), installs it with apt-get (which pulls in the SFML runtime
# libraries it depends on), starts the game with the command of its menu entry
# under Xvfb up to the title screen, closes it, and removes the package again.
# Needs root or sudo; refuses to run when a quillmarsh package is already
# installed, so it never replaces or removes someone's own copy.
# Usage: tools/check_package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

if dpkg-query -W -f='${Status}' quillmarsh 2>/dev/null | grep -q "install ok installed"; then
  echo "check_package: quillmarsh is already installed; remove it first" >&2
  exit 1
fi

tools/setup.sh build
rm -f build/quillmarsh_*.deb
(cd build && cpack -G DEB)
dpkg-deb -I build/quillmarsh_*.deb
# Debian's checks: no error and no warning.
lintian --display-info --fail-on error,warning build/quillmarsh_*.deb

installed=no
remove() {
  if [ "$installed" = yes ]; then
    echo "check_package: removing the package again"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y --purge quillmarsh
  fi
}
trap remove EXIT
installed=yes
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y ./build/quillmarsh_*.deb

# Debian puts /usr/games in its players' PATH (/etc/profile), not in root's.
[[ ":$PATH:" == *:/usr/games:* ]] || PATH=$PATH:/usr/games
entry=/usr/share/applications/quillmarsh.desktop
read -ra exec_words <<<"$(sed -n 's/^Exec=//p' "$entry")"
echo "check_package: menu command '${exec_words[*]}' is $(command -v "${exec_words[0]}")"
packaging/smoke_title.sh "${exec_words[@]}"

remove
installed=no
if [ -e /usr/games/quillmarsh ] || [ -e /usr/libexec/quillmarsh ] || [ -e /usr/share/games/quillmarsh ]; then
  echo "check_package: files left behind after removal" >&2
  exit 1
fi
echo "check_package: the package installs, starts from its menu command and removes cleanly"
