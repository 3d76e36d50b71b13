#!/usr/bin/env bash
# The Windows release, unpacked from its zip into a folder whose name is not
# ASCII and run under Wine: the sources archive beside the zip (the commit
# checked out and every library's Debian source package), the program's
# icon, its version, its platform tests, the committed replays verified with
# the digests the Linux build finds, a session played with xdotool (with a
# screenshot, its path printed as Windows writes it) and closed, whose replay
# then verifies on both systems, a session killed and recovered by the next
# start, a Linux session's replay verified under Wine, and two-second videos
# checked with ffprobe.
# Usage: tests/windows/wine_release.sh LINUX_QUILLMARSH RELEASE_ZIP [PLATFORM_TESTS_EXE]
# (run from the repository root, at the commit built; the sources archive is
# RELEASE_ZIP's name with -sources.tar.xz for .zip, and checked unless the
# work tree differs from its commit, when build.sh makes none).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/game_window.sh"

linux_game=$game
zip=$(realpath "$2")
platform_tests=${3:+$(realpath "$3")}

# A Windows of its own in the scratch folder: a fresh prefix, quiet, without
# the .NET and HTML installers a first start would offer.
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; cleanup' EXIT
wineboot --init >"$work/wineboot.txt" 2>&1 || fail "wineboot failed"
# Wine names the Windows user after the one running it.
profile=$WINEPREFIX/drive_c/users/$(id -un)
appdata=$profile/AppData/Roaming
[ -d "$appdata" ] || fail "no AppData folder in the Wine prefix"

# Unpacked where a player might, in a folder whose name is not ASCII: the
# game reads its assets from beside itself, through UTF-8 paths.
unzip -q "$zip" -d "$work/Spiele für alle"
exe=$(ls "$work/Spiele für alle"/*/quillmarsh.exe)
release_folder=$(dirname "$exe")

# The corresponding sources: the game's at the commit checked out, file for
# file with its mode, and the Debian source package, whole, of every library
# in the release's list of versions; one owner and the commit's time on
# every entry.
check_sources_archive() {
  mkdir "$work/sources" "$work/head"
  tar -xJf "$sources" -C "$work/sources"
  top=$(ls -d "$work/sources"/*-sources)
  commit=$(git rev-parse HEAD)
  grep -q "commit $commit\$" "$top/README.txt" || fail "the sources archive's README names another commit than $commit"
  git archive HEAD | tar -x -C "$work/head"
  diff -r "$work/head" "$top/game" > "$work/sources-diff.txt" ||
    fail "the sources archive's game/ is not commit $commit: $(head -n 20 "$work/sources-diff.txt")"
  top_name=$(basename "$top")
  TZ=UTC tar -tvJf "$sources" --numeric-owner --full-time > "$work/sources-list.txt"
  git ls-tree -r HEAD | awk -v top="$top_name/game/" '
      { split($0, tab, "\t"); mode = ($1 == "100755") ? "-rwxr-xr-x" : ($1 == "120000") ? "lrwxrwxrwx" : "-rw-r--r--"
        print mode, top tab[2] }' | sort > "$work/modes-commit.txt"
  awk -v top="$top_name/game/" '
      { name = $0; for (i = 1; i <= 5; i++) sub(/^[^ ]+ +/, "", name) }
      index(name, top) == 1 && $1 !~ /^d/ { print $1, name }' "$work/sources-list.txt" |
    sort > "$work/modes-archive.txt"
  cmp -s "$work/modes-commit.txt" "$work/modes-archive.txt" ||
    fail "the modes in game/ differ from the commit's: $(diff "$work/modes-commit.txt" "$work/modes-archive.txt" | head -n 10)"
  commit_time=$(TZ=UTC date -d "@$(git show -s --format=%ct HEAD)" '+%Y-%m-%d %H:%M:%S')
  awk -v time="$commit_time" '$2 != "0/0" || $4 " " $5 != time' "$work/sources-list.txt" > "$work/odd-entries.txt"
  [ ! -s "$work/odd-entries.txt" ] ||
    fail "entries of the sources archive not owned by 0/0 at $commit_time: $(head -n 5 "$work/odd-entries.txt")"
  libraries=$(awk '$1 != "compiler" && NF == 2 { print $1 }' "$release_folder/licences/versions.txt" | sort | tr '\n' ' ')
  [ "$(ls "$top/libraries" | sort | tr '\n' ' ')" = "$libraries" ] ||
    fail "the sources archive holds the libraries $(ls "$top/libraries" | tr '\n' ' ')but the release lists $libraries"
  while read -r package version; do
    [ "$package" != compiler ] && [ -n "$package" ] || continue
    folder=$top/libraries/$package
    dsc=${package}_${version#*:}.dsc
    [ -f "$folder/$dsc" ] || fail "no $dsc for $package $version in the sources archive"
    # Every file the .dsc names, with the SHA-256 it gives, and nothing else.
    awk '/^Checksums-Sha256:/ { listed = 1; next } /^[^ ]/ { listed = 0 } listed && NF == 3 { print $1 "  " $3 }' \
      "$folder/$dsc" > "$work/checksums.txt"
    [ -s "$work/checksums.txt" ] || fail "$dsc names no files"
    (cd "$folder" && sha256sum --check --quiet "$work/checksums.txt") || fail "the files of $dsc are not whole"
    [ "$(ls "$folder" | sort)" = "$( (echo "$dsc"; awk '{ print $2 }' "$work/checksums.txt") | sort)" ] ||
      fail "$package's folder holds other files than its .dsc names: $(ls "$folder" | tr '\n' ' ')"
    grep -F " $package " "$top/README.txt" | grep -qF " $version " ||
      fail "the sources archive's README does not name $package $version"
  done < "$release_folder/licences/versions.txt"
}
sources=${zip%.zip}-sources.tar.xz
# A release built from uncommitted changes is for testing and has none.
if [ -n "$(git status --porcelain)" ]; then
  [ ! -e "$sources" ] || fail "a sources archive beside a release built from uncommitted changes"
  echo "The work tree differs from its commit: no sources archive to check"
else
  [ -f "$sources" ] || fail "no sources archive $sources beside the zip"
  check_sources_archive
fi

# The icon Explorer shows: the program's resources hold a group icon whose
# pictures are the game's PNGs (packaging/icons), byte for byte, in the
# sizes and order of packaging/windows/quillmarsh.ico.
objdump=x86_64-w64-mingw32-objdump
image_base=$($objdump -p "$exe" | awk '$1 == "ImageBase" { print $2 }')
read -r rsrc_vma rsrc_offset < <($objdump -h "$exe" | awk '$2 == ".rsrc" { print $4, $6 }') ||
  fail "quillmarsh.exe has no resources (.rsrc)"
$objdump -p "$exe" | awk '
    /^The .rsrc Resource Directory section/ { listed = 1 }
    listed && /^[0-9a-f]+   Entry: ID:/ { kind = $4; sub(",", "", kind) }
    listed && /Leaf: Addr:/ { addr = $4; sub(",", "", addr); size = $6; sub(",", "", size); print kind, addr, size }' \
  > "$work/resources.txt"
grep -q '^0x00000e ' "$work/resources.txt" || fail "quillmarsh.exe has no group icon: $(cat "$work/resources.txt")"
icon_sizes=(16 24 32 48 64 256)
[ "$(grep -c '^0x000003 ' "$work/resources.txt")" -eq ${#icon_sizes[@]} ] ||
  fail "quillmarsh.exe holds $(grep -c '^0x000003 ' "$work/resources.txt") icon pictures, not ${#icon_sizes[@]}"
i=0
while read -r kind addr size; do
  png=packaging/icons/${icon_sizes[$i]}x${icon_sizes[$i]}/quillmarsh.png
  offset=$((0x$rsrc_offset + addr - (0x$rsrc_vma - 0x$image_base)))
  head -c $((offset + size)) "$exe" | tail -c $((size)) | cmp -s - "$png" ||
    fail "icon picture $((i + 1)) of quillmarsh.exe is not $png"
  i=$((i + 1))
done < <(grep '^0x000003 ' "$work/resources.txt")
# What it prints ends its lines as Windows does, in CR LF: LF alone here, to
# compare with the Linux build's.
cat >"$work/quillmarsh-wine" <<EOF
#!/bin/bash
set -o pipefail
wine "$exe" "\$@" | tr -d '\\r'
EOF
chmod +x "$work/quillmarsh-wine"
wine_game=$work/quillmarsh-wine

# The same line as the Linux build's.
[ "$("$wine_game" --version)" = "$("$linux_game" --version)" ] || fail "--version: $("$wine_game" --version)"
"$wine_game" --help | grep -q 'APPDATA' || fail "--help does not name the Windows folders"

if [ -n "$platform_tests" ]; then
  wine "$platform_tests" >"$work/platform.txt" 2>&1 || { cat "$work/platform.txt"; fail "platform tests"; }
fi

# The regression table: every committed replay, with its digest, as on Linux.
replays=(tests/replays/*.qmreplay)
"$linux_game" --verify "${replays[@]}" >"$work/verify-linux.txt"
"$wine_game" --verify "${replays[@]}" >"$work/verify-wine.txt" || fail "--verify under Wine: $(cat "$work/verify-wine.txt")"
# Each line names its file as the system writes paths: with "\" on Windows.
grep -qF 'tests\replays\' "$work/verify-wine.txt" || fail "--verify under Wine names its files with /"
tr '\\' / <"$work/verify-wine.txt" | cmp -s "$work/verify-linux.txt" - ||
  fail "--verify says otherwise under Wine: $(diff "$work/verify-linux.txt" "$work/verify-wine.txt")"
for replay in "${replays[@]}"; do
  "$wine_game" --verify "$replay" >"$work/one.txt" || fail "$replay under Wine: $(cat "$work/one.txt")"
  "$linux_game" --verify "$replay" | cmp -s - "$work/one.txt" || fail "$replay: its facts differ under Wine"
done

# A short session: the controls bound by holding, a run and a jump, a
# screenshot, the window closed. Its replay is kept in %APPDATA%.
play_a_little() {
  start_game
  bind_controls a s d w j
  hold d 1
  hold w 0.5
  hold a 0.5
  press_until F12 screenshot_saved || fail "F12 saved no screenshot"
  close_and_check "after a short session"
}
screenshot_saved() { ls "$pictures"/*.png >/dev/null 2>&1; }

game=$wine_game
pictures=$profile/Pictures/Quillmarsh
play_a_little
# The path printed as Windows writes it: a drive and backslashes.
saved=$(grep '^Screenshot saved: ' "$work/out.txt") || fail "no screenshot line under Wine: $(cat "$work/out.txt")"
[[ "$saved" =~ ^"Screenshot saved: "[A-Za-z]:\\.*\.png$ && "$saved" != */* ]] ||
  fail "the screenshot's path is not written as Windows writes it: $saved"
wine_replay=$(ls "$appdata"/Quillmarsh/replays/*.qmreplay | head -n 1)
[ -f "$wine_replay" ] || fail "the session under Wine kept no replay"
"$linux_game" --verify "$wine_replay" >"$work/cross.txt" || fail "the Wine session's replay on Linux: $(cat "$work/cross.txt")"
"$wine_game" --verify "$wine_replay" >"$work/same.txt" || fail "the Wine session's replay under Wine: $(cat "$work/same.txt")"
cmp -s "$work/cross.txt" "$work/same.txt" || fail "the Wine session's replay: the two systems tell it apart"

# The victory watched: its window opens, plays and closes as a session's does,
# and the frames it showed are logged where QUILLMARSH_PRESENT_LOG says (a
# Windows path), one line a frame, which the Linux build's pacing tool scores.
present_log=$work/present/frames.log
mkdir -p "$work/present"
log_begun() { [ -n "$(find "$work/present" -type f -size +0 2>/dev/null)" ]; }
QUILLMARSH_PRESENT_LOG=$(winepath -w "$present_log") window_title="Quillmarsh replay" \
  start_game --replay tests/replays/victory.qmreplay
within "$patience" log_begun || fail "under Wine the present log was not begun: $(cat "$work/err.txt")"
close_and_check "watching the victory"
[ -s "$present_log" ] || fail "under Wine no present log was put in place: $(ls "$work/present")"
awk 'NF != 2 || $1 < last_pass || $2 <= last_time { exit 1 } { last_pass = $1; last_time = $2 }' "$present_log" ||
  fail "the present log under Wine is not one increasing line a frame: $(head -n 3 "$present_log")"
"$(dirname "$linux_game")/quillmarsh_pacing_sim" --score "$present_log" --refresh 60 >"$work/present/score.txt" ||
  fail "the present log under Wine cannot be scored: $(cat "$work/present/score.txt")"
frames_scored=$(awk '$1 == "total" { print $2 }' "$work/present/score.txt")
[ "${frames_scored:-0}" -gt 0 ] || fail "the present log under Wine scored no pass: $(cat "$work/present/score.txt")"

# A session killed under Wine, in the middle of a wave: its recording, written
# as it goes and locked, is taken in by the next start, and its replay says
# where it was interrupted, on both systems.
start_game
bind_controls a s d w j
take_projectile "the killed session"
wait_for_wave_start
hold d 0.3
recording=$(ls "$appdata"/Quillmarsh/replays/*.recording)
size_at_the_wave=$(stat -c %s "$recording")
recording_grew() { [ "$(stat -c %s "$recording")" -gt "$size_at_the_wave" ]; }
within "$patience" recording_grew || fail "the recording under Wine did not grow after the wave began"
wineserver -k  # every process of the prefix, as a crash would end them
wait_for_exit "killed under Wine" 120
"$wine_game" --records >"$work/records.txt" || fail "--records under Wine: $(cat "$work/records.txt")"
recovered=$(grep '^Recovered a session cut short: ' "$work/records.txt") ||
  fail "no line says the killed session was recovered: $(cat "$work/records.txt")"
[ ! -e "$recording" ] || fail "the recording is still there after the next start"
killed_replay=$(ls -t "$appdata"/Quillmarsh/replays/*.qmreplay | head -n 1)
for check in "$linux_game" "$wine_game"; do
  "$check" --verify "$killed_replay" >"$work/killed.txt" || fail "the killed session's replay: $(cat "$work/killed.txt")"
  interrupted_at=$(grep -o 'interrupted at pass [0-9]*' "$work/killed.txt") || fail "no interruption in $(cat "$work/killed.txt")"
  [[ "$recovered" == *"$interrupted_at" ]] || fail "'$recovered' against '$interrupted_at'"
done

# The window resized is remembered in the settings (last: the next start
# opens at that size).
game=$wine_game
start_game
resize_to_1000x750
close_and_check "after a resize"
grep -q '^window_width = 1000' "$appdata/Quillmarsh/settings.ini" || fail "settings.ini under Wine: $(cat "$appdata/Quillmarsh/settings.ini" 2>&1)"

# The Linux session's screenshot goes to Pictures in a home of its own.
game=$linux_game
export HOME=$work/home
mkdir -p "$HOME"
pictures=$HOME/Pictures/Quillmarsh
play_a_little
linux_replay=$(ls "$XDG_DATA_HOME"/quillmarsh/replays/*.qmreplay | head -n 1)
"$wine_game" --verify "$linux_replay" >"$work/back.txt" || fail "the Linux session's replay under Wine: $(cat "$work/back.txt")"
"$linux_game" --verify "$linux_replay" | cmp -s - "$work/back.txt" || fail "the Linux session's replay: the two systems tell it apart"

# Two seconds of the victory as a video, in both formats.
for format in mp4 webm; do
  out=$work/clip.$format
  "$wine_game" --replay tests/replays/victory.qmreplay --export-video "$out" --to 2 >"$work/export.txt" 2>&1 ||
    fail "the $format export under Wine: $(tail -n 3 "$work/export.txt")"
  streams=$(ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 "$out" | sort | tr '\n' ' ')
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$out")
  case $format in
    mp4) [ "$streams" = "aac h264,800,600 " ] || fail "the mp4 holds $streams" ;;
    webm) [ "$streams" = "opus vp9,800,600 " ] || fail "the webm holds $streams" ;;
  esac
  awk -v d="$duration" 'BEGIN { exit !(d >= 1.9 && d <= 2.1) }' || fail "the $format lasts $duration s, not 2"
done

echo "PASS: the Windows release under Wine: its sources archive and icon, --version, the" \
     "committed replays, a session recorded under Wine and one on Linux verified on both" \
     "systems, a screenshot ($saved), a killed session recovered ($recovered), 2-s videos," \
     "a present log of $(wc -l <"$present_log") frames scored ($frames_scored passes)"
