#!/usr/bin/env bash
# Which Debian archives tools/windows/build.sh fetches the libraries' sources
# from, read from apt sources written here (nothing is fetched; the archives
# are loopback addresses, a port for each, so that each case is told apart): one-line lists and deb822
# stanzas, options in brackets, comments, disabled stanzas, other
# distributions' archives, URIs apt cannot fetch from, DEBIAN_MIRROR over
# them all, and the one line that names the variable when nothing fits.
# Usage: tests/windows/apt_mirror_test.sh (from anywhere)
set -euo pipefail
build_sh=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/tools/windows/build.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# apt_folder CASE FILE TEXT [FILE TEXT]...: an apt folder of its own for CASE,
# with each FILE (sources.list or sources.list.d/NAME) holding TEXT.
apt_folder() {
  local folder=$scratch/$1
  shift
  mkdir -p "$folder/sources.list.d"
  while [ $# -gt 0 ]; do
    printf '%s\n' "$2" > "$folder/$1"
    shift 2
  done
}

# expect CASE ARCHIVE SECURITY: build.sh --mirrors over CASE's folder chooses these.
expect() {
  local got
  got=$(DEBIAN_MIRROR= "$build_sh" --mirrors "$scratch/$1" 2>&1) || true
  if [ "$got" != "archive $2"$'\n'"security $3" ]; then
    echo "FAIL $1: expected $2 and $3, got: $got"
    failures=$((failures + 1))
  fi
}

# Debian 12's own deb822 file, as installed.
apt_folder deb822 sources.list.d/debian.sources "Types: deb
# http://127.0.0.1:8000/archive/debian/20250520T000000Z
URIs: http://127.0.0.1:8001/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://127.0.0.1:8001/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
expect deb822 http://127.0.0.1:8001/debian http://127.0.0.1:8001/debian-security

# The older one-line form, with options, comments and a trailing slash.
apt_folder one-line sources.list "# deb http://127.0.0.1:8002/debian bookworm main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://127.0.0.1:8003/debian/ bookworm main contrib
deb [ arch=amd64 ] https://127.0.0.1:8003/security bookworm-security main non-free-firmware  # security"
expect one-line http://127.0.0.1:8003/debian https://127.0.0.1:8003/security

# Other archives first: another component, a suite of the same prefix, a
# disabled stanza, a CD and a non-main line; the usable ones come after.
apt_folder others \
  sources.list "deb cdrom:[Debian 12]/ bookworm main
deb http://127.0.0.1:8004/apt bookworm-tools main
deb http://127.0.0.1:8005/debian bookworm contrib" \
  sources.list.d/a-disabled.sources "Enabled: no
Types: deb
URIs: http://127.0.0.1:8006/debian
Suites: bookworm bookworm-security
Components: main" \
  sources.list.d/b-vendor.sources "Types: deb
URIs: https://127.0.0.1:8004/node
Suites: nodistro
Components: main" \
  sources.list.d/c-debian.list "deb-src file:/srv/mirror/debian bookworm main
deb-src file:/srv/mirror/security bookworm-security main" \
  sources.list.d/d-unused.list.disabled "deb http://127.0.0.1:8007/debian bookworm main"
expect others file:/srv/mirror/debian file:/srv/mirror/security

# deb822 fields in another letter case, values continued on the next line,
# several URIs and types, a comment between the fields.
apt_folder folded sources.list.d/debian.sources "types: deb-src deb
uris: cdrom:/media http://127.0.0.1:8008/debian
# a comment inside the stanza
suites: bookworm
 bookworm-security
components: contrib
 main"
expect folded http://127.0.0.1:8008/debian http://127.0.0.1:8008/debian

# The variable wins over the system's lines.
got=$(DEBIAN_MIRROR=http://127.0.0.1:8009/ "$build_sh" --mirrors "$scratch/deb822")
if [ "$got" != "archive http://127.0.0.1:8009/debian"$'\n'"security http://127.0.0.1:8009/debian-security" ]; then
  echo "FAIL DEBIAN_MIRROR: got: $got"
  failures=$((failures + 1))
fi

# Nothing usable (no security archive; no file at all): one line on the
# standard error that names what is missing and the variable, and a failure.
apt_folder no-security sources.list "deb http://127.0.0.1:8003/debian bookworm main"
mkdir -p "$scratch/empty"
for refusal in "no-security|of bookworm-security (main)" "empty|of bookworm and bookworm-security (main)"; do
  folder=${refusal%%|*} missing=${refusal#*|}
  if DEBIAN_MIRROR= "$build_sh" --mirrors "$scratch/$folder" > "$scratch/out.txt" 2> "$scratch/err.txt"; then
    echo "FAIL $folder: chose $(cat "$scratch/out.txt")"
    failures=$((failures + 1))
  elif [ "$(wc -l < "$scratch/err.txt")" -ne 1 ] || ! grep -qF "$missing" "$scratch/err.txt" ||
       ! grep -q 'set DEBIAN_MIRROR' "$scratch/err.txt"; then
    echo "FAIL $folder: said: $(cat "$scratch/err.txt")"
    failures=$((failures + 1))
  fi
done

if [ "$failures" -gt 0 ]; then
  echo "$failures of the mirror cases failed"
  exit 1
fi
echo "PASS: the Debian archives chosen from the apt sources"
