#!/usr/bin/env bash
# Packs the build into a Debian package, unpacks it into an empty root and
# checks it as a finished desktop game: package metadata, Debian's own checks
# (lintian, where it is installed), the layout Debian wants for games, the
# menu entry's command resolving to the launcher, the icons, the manual page
# and changelog, and the unpacked game started through that command from an
# unrelated folder up to its title screen, and from the player's folder to
# verify a replay given by a relative path.
# Usage: tests/e2e/package_install.sh BUILD_DIR/quillmarsh
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$(dirname "$1")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# cpack first brings the build up to date (as `make package` does), then
# packs what its install rules install. It writes only below -B, so this
# does not disturb packages made by hand in the build folder.
cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/package/*.deb)
[ ${#debs[@]} = 1 ] || fail "expected one package, found: ${debs[*]}"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "quillmarsh_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "unexpected package file name $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = quillmarsh ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsfml-graphics2.5 libsfml-window2.5 libsfml-audio2.5 libsfml-system2.5 \
               libavcodec59 libavformat59 libavutil57 libswscale6 libswresample4; do
  [[ ", $depends," == *", $library"[\ ,]* ]] || fail "Depends lacks $library: $depends"
done

# Debian's checks of the package: no error and no warning. The package is made
# from the normal build, so a sanitizer build's is not held to them.
if ! command -v lintian >/dev/null; then
  echo "SKIP: lintian is not installed (tools/setup.sh installs it); Debian's checks not run"
elif grep -Eiq '^QUILLMARSH_SANITIZE:BOOL=(on|1|true|yes|y)$' "$build/CMakeCache.txt"; then
  echo "SKIP: a sanitizer build is not what gets packaged; Debian's checks not run"
else
  lintian --display-info --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian reports errors or warnings (or did not run)"; }
  cat "$work/lintian.log"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"

# The menu runs the entry's Exec command through PATH: it must be the launcher.
entry=$root/usr/share/applications/quillmarsh.desktop
[ -f "$entry" ] || fail "no desktop entry"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop entry does not validate"
fi
read -ra exec_words <<<"$(sed -n 's/^Exec=//p' "$entry")"
[ ${#exec_words[@]} -ge 1 ] || fail "desktop entry has no Exec"
command_path=
for dir in /usr/local/bin /usr/bin /bin /usr/games; do
  if [ -x "$root$dir/${exec_words[0]}" ]; then
    command_path=$root$dir/${exec_words[0]}
    break
  fi
done
[ "$command_path" = "$root/usr/games/quillmarsh" ] ||
  fail "Exec=${exec_words[*]} does not resolve to usr/games/quillmarsh"
cmp -s "$command_path" "$build/launcher/quillmarsh" || fail "usr/games/quillmarsh is not the launcher"
[ -x "$root/usr/libexec/quillmarsh/quillmarsh" ] || fail "no game program"
for folder in gfx gfx/font sfx; do
  [ -d "$root/usr/share/games/quillmarsh/$folder" ] || fail "no data folder $folder"
done
[ ! -e "$root/usr/bin" ] || fail "files in usr/bin, where Debian wants no game: $(ls "$root/usr/bin")"

icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 16 22 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x$size/apps/$icon.png
  [ -f "$png" ] || fail "no ${size}x$size icon"
  [ "$(identify -format '%wx%h' "$png")" = "${size}x$size" ] || fail "$png is not ${size}x$size"
done
# The manual page, gzipped without a name or time stamp (gzip -9n), as Debian wants.
manpage=$root/usr/share/man/man6/quillmarsh.6.gz
[ -f "$manpage" ] || fail "no manual page usr/share/man/man6/quillmarsh.6.gz"
gzip -t "$manpage" || fail "the manual page is not a good gzip file"
zcat "$manpage" | cmp -s - "$source_dir/packaging/quillmarsh.6" || fail "the manual page is not packaging/quillmarsh.6"
[ "$(od -An -tx1 -j3 -N5 "$manpage" | tr -d ' ')" = 0000000000 ] ||
  fail "the manual page's gzip header keeps a name or a time stamp"
# The changelog: CHANGELOG.md as a Debian changelog, its top entry this
# package's version, compressed reproducibly like the manual page.
changelog=$root/usr/share/doc/quillmarsh/changelog.gz
[ -f "$changelog" ] || fail "no changelog usr/share/doc/quillmarsh/changelog.gz"
[ "$(od -An -tx1 -j3 -N5 "$changelog" | tr -d ' ')" = 0000000000 ] ||
  fail "the changelog's gzip header keeps a name or a time stamp"
[ "$(zcat "$changelog" | dpkg-parsechangelog -l- -S Version)" = "$version" ] ||
  fail "the changelog's top entry is not version $version"
metainfo=$root/usr/share/metainfo/io.github.quillmarsh.Quillmarsh.metainfo.xml
[ -f "$metainfo" ] || fail "no AppStream metainfo"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "metainfo does not validate"; }
fi

# Start it as the menu would: the entry's command found through PATH.
PATH="$root/usr/games:$PATH" bash "$source_dir/packaging/smoke_title.sh" "${exec_words[@]}"

# Started from the player's own folder, the command leaves it the working
# folder: a relative path is a file there, and the game still finds its data.
mkdir "$work/player"
cp "$source_dir/tests/replays/victory.qmreplay" "$work/player/"
status=0
(cd "$work/player" && XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
   timeout 600 env -u DISPLAY "$root/usr/games/quillmarsh" --verify ./victory.qmreplay) \
  >"$work/verify.out" 2>"$work/verify.err" || status=$?
[ "$status" = 0 ] || { cat "$work/verify.out" "$work/verify.err" >&2; fail "--verify ./victory.qmreplay: status $status"; }
grep -q "^replay verified: " "$work/verify.out" || { cat "$work/verify.out" >&2; fail "--verify ./victory.qmreplay: no verdict"; }
if grep "Error loading" "$work/verify.out" >&2; then fail "--verify from the player's folder did not find the data"; fi
echo "the installed game from the player's folder: $(grep '^replay verified: ' "$work/verify.out")"
echo "PASS: $(basename "$deb") unpacks into a working game"
