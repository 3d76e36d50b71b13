#!/usr/bin/env bash
# --export-video through the real binary: its encoder a module of its own,
# what it refuses before a window opens (status 2), what it refuses before
# any work (status 1), and that every way an export can end early leaves no
# file behind: a folder it cannot write in, a full disk, a replay that does
# not verify, Ctrl+C, a lost display. Then a WebM and the desktop's word
# `videos`, which writes into the videos folder of user-dirs.dirs.
# Usage: video_export.sh PATH_TO_QUILLMARSH
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/game_window.sh"
replay=$repo_root/tests/replays/death-restart.qmreplay
export HOME=$work/home
mkdir -p "$HOME" "$work/out"

# Runs the game; sets status; output in $work/out.txt and $work/err.txt.
run() {
  status=0
  "$game" "$@" >"$work/out.txt" 2>"$work/err.txt" || status=$?
}
# Nothing in the folder $1 but what follows it.
only_files() {
  local folder=$1
  shift
  local found
  found=$(cd "$folder" && ls -A | sort | tr '\n' ' ')
  [ "$found" = "$(printf '%s\n' "$@" | sed '/^$/d' | sort | tr '\n' ' ')" ] ||
    fail "$folder holds '$found', not '$*'"
}

# The encoder is a module of its own, loaded only to write a video: the
# game's binary links none of FFmpeg's libraries, and without the module an
# export says so in one line (status 1), leaving nothing.
if ldd "$game" | grep -E 'lib(avcodec|avformat|avutil|swscale|swresample)\.'; then
  fail "the game's binary links FFmpeg's libraries"
fi
mkdir -p "$work/alone"
cp "$game" "$work/alone/quillmarsh"
status=0
"$work/alone/quillmarsh" --replay "$replay" --export-video "$work/out/alone.mp4" --to 1 >"$work/out.txt" 2>"$work/err.txt" ||
  status=$?
[ "$status" -eq 1 ] || fail "no module: status $status, not 1"
[ ! -s "$work/out.txt" ] || fail "no module: something on standard output: $(cat "$work/out.txt")"
[ "$(wc -l <"$work/err.txt")" -eq 1 ] && grep -q "^quillmarsh: the video encoder could not be loaded (.*quillmarsh-export.so.*); no video was written$" "$work/err.txt" ||
  fail "no module said $(cat "$work/err.txt")"

# Refused before a window: without a display, a run that went further would
# say there is none and end with 1.
for wrong in "--export-video $work/out/a.gif" "--export-video $work/out/a.mp4 --from 1:75" \
             "--export-video $work/out/a.mp4 --from 5 --to 4" "--export-video $work/out/a.mp4 --scale 9"; do
  status=0
  env -u DISPLAY "$game" --replay "$replay" $wrong >"$work/out.txt" 2>"$work/err.txt" || status=$?
  [ "$status" -eq 2 ] || fail "'$wrong': status $status, not 2"
  head -n 1 "$work/err.txt" | grep -q '^quillmarsh: ' || fail "'$wrong' said $(head -n 1 "$work/err.txt")"
done
only_files "$work/out"

run --replay "$replay" --export-video "$work/out/late.mp4" --from 20:00
[ "$status" -eq 2 ] || fail "--from past the replay's end: status $status, not 2"
grep -q "^quillmarsh: .*no pass of it" "$work/err.txt" || fail "--from past the end said $(cat "$work/err.txt")"

# An existing file stays as it was.
echo "mine" >"$work/out/kept.mp4"
run --replay "$replay" --export-video "$work/out/kept.mp4" --to 1
[ "$status" -eq 1 ] || fail "an existing file: status $status, not 1"
grep -q "^quillmarsh: .*already exists (--overwrite replaces it)" "$work/err.txt" || fail "an existing file: $(cat "$work/err.txt")"
[ "$(cat "$work/out/kept.mp4")" = "mine" ] || fail "the existing file was touched"

# A folder that cannot be written in (root ignores modes: a file stands in
# for the folder).
run --replay "$replay" --export-video "$work/out/kept.mp4/inside.mp4" --to 1
[ "$status" -eq 1 ] || fail "an unwritable folder: status $status, not 1"
[ ! -s "$work/out.txt" ] && [ "$(wc -l <"$work/err.txt")" -eq 1 ] && grep -q "^quillmarsh: cannot write the video in" "$work/err.txt" ||
  fail "an unwritable folder said $(cat "$work/out.txt" "$work/err.txt")"

# A full disk: the file may grow to 64 KiB, then every write fails.
status=0
(trap '' XFSZ; ulimit -f 64; exec "$game" --replay "$replay" --export-video "$work/out/full.mp4" --to 5) \
  >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 1 ] || fail "a full disk: status $status, not 1"
grep -q "^quillmarsh: .*; no video was written$" "$work/err.txt" || fail "a full disk said $(cat "$work/err.txt")"
only_files "$work/out" kept.mp4

# A replay whose end does not match: its digest changed.
desynchronised_copy "$replay" "$work/changed.qmreplay"
run --replay "$work/changed.qmreplay" --export-video "$work/out/changed.mp4" --to 1
[ "$status" -eq 1 ] || fail "a replay that does not verify: status $status, not 1"
grep -q "^quillmarsh: .*would show another run; no video was written" "$work/err.txt" ||
  fail "a replay that does not verify said $(cat "$work/err.txt")"
grep -q "^replay desynchronised" "$work/out.txt" || fail "no verdict on standard output: $(cat "$work/out.txt")"
only_files "$work/out" kept.mp4

# Exports into $work/out/$1 on the display $2, runs $3 once the export says
# how far it has come, and sets status when the game has ended. The output of
# the run before is emptied first: the game's own redirection happens in the
# background, and its "Exporting: " lines, read before that, would stop the
# export before the game could take a signal or had opened its window.
stop_partway() {
  : >"$work/out.txt"
  DISPLAY=$2 "$game" --replay "$replay" --export-video "$work/out/$1" >"$work/out.txt" 2>"$work/err.txt" &
  pid=$!
  within "$patience" grep -q "Exporting: " "$work/out.txt" || fail "the export into $1 did not begin"
  $3
  status=0
  wait "$pid" || status=$?
}

# Ctrl+C partway.
press_ctrl_c() { kill -INT "$pid"; }
stop_partway stopped.mp4 "$DISPLAY" press_ctrl_c
[ "$status" -eq 130 ] || fail "Ctrl+C: status $status, not 130"
grep -q "^quillmarsh: the export was stopped; no video was written" "$work/err.txt" || fail "Ctrl+C said $(cat "$work/err.txt")"
only_files "$work/out" kept.mp4

# The display lost partway: the stand-in display the window is shown through
# goes away.
start_stand_in_display
lose_display() { kill -TERM "$stand_in_pid"; }
stop_partway lost.mp4 ":$stand_in" lose_display
[ "$status" -eq 1 ] || fail "a lost display: status $status, not 1"
only_files "$work/out" kept.mp4
grep -q "^quillmarsh: the connection to the display was lost" "$work/err.txt" || fail "a lost display said $(cat "$work/err.txt")"

# WebM, at an odd scale.
run --replay "$replay" --export-video "$work/out/clip.webm" --from 0:05 --to 6 --scale 3
[ "$status" -eq 0 ] || fail "WebM: status $status: $(cat "$work/err.txt")"
streams=$(ffprobe -v error -count_frames -show_entries stream=codec_name,width,height,nb_read_frames \
            -of csv=p=0 "$work/out/clip.webm")
[ "$(echo "$streams" | head -n 1)" = "vp9,1200,900,60" ] || fail "WebM video stream: $streams"
[[ "$(echo "$streams" | sed -n 2p)" == opus,* ]] || fail "WebM sound stream: $streams"
if [ -n "${ASAN_OPTIONS:-}" ] && ! sanitizer_clean "$work/err.txt"; then fail "sanitizer report"; fi

# The desktop's word: the videos folder of user-dirs.dirs, a Quillmarsh folder
# in it, the file named after the replay. With no terminal to read its line
# (standard output a file here, as from the desktop), the window waits for a
# key.
mkdir -p "$XDG_CONFIG_HOME"
echo 'XDG_VIDEOS_DIR="$HOME/Films"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
window_title="Quillmarsh \\(exporting a video\\)" start_game --replay "$replay" --export-video videos --to 1
within 300 grep -q "^Video saved: " "$work/out.txt" || fail "the export to the videos folder did not end: $(cat "$work/out.txt")"
grep -qx "Video saved: $HOME/Films/Quillmarsh/death-restart.mp4 (60 frames, 0:01)" "$work/out.txt" ||
  fail "the videos folder: $(cat "$work/out.txt")"
kill -0 "$game_pid" || fail "the window did not stay to say where the video went"
# A key pressed as a player does, on the focused window: one sent to the
# window itself would have its release sent to a window already closed by
# the press, an X error that ends xdotool.
xdotool windowfocus --sync "$wid"
xdotool key space
wait_for_exit "a key after the export" 120
[ "$ended_with" -eq 0 ] || fail "the export from the desktop ended with $ended_with"

# The same from a terminal: standard output a pseudo-terminal, where the line
# is read. The export says where the video went and ends by itself; the
# bound is one only a fault reaches (the window waiting for a key).
status=0
/usr/bin/python3 - "$work/terminal.txt" "$game" --replay "$replay" --export-video videos --to 1 \
  2>"$work/err.txt" <<'PYTHON' || status=$?
import os, pty, select, subprocess, sys, time
main, terminal = pty.openpty()
game = subprocess.Popen(sys.argv[2:], stdin=subprocess.DEVNULL, stdout=terminal)
os.close(terminal)
said = b""
deadline = time.monotonic() + 300
while time.monotonic() < deadline:
    ready, _, _ = select.select([main], [], [], 1)
    if not ready:
        continue
    try:
        chunk = os.read(main, 4096)
    except OSError:  # the game has gone and closed the terminal
        break
    if not chunk:
        break
    said += chunk
open(sys.argv[1], "wb").write(said)
try:
    sys.exit(game.wait(timeout=max(1, deadline - time.monotonic())))
except subprocess.TimeoutExpired:
    game.kill()
    game.wait()
    sys.exit(99)
PYTHON
[ "$status" -ne 99 ] || fail "from a terminal, the export did not end by itself: $(tr '\r' '\n' <"$work/terminal.txt" | tail -n 3)"
[ "$status" -eq 0 ] || fail "the export from a terminal ended with $status: $(cat "$work/err.txt")"
grep -aq "Video saved: $HOME/Films/Quillmarsh/death-restart-2.mp4 (60 frames, 0:01)" "$work/terminal.txt" ||
  fail "from a terminal: $(tr '\r' '\n' <"$work/terminal.txt" | tail -n 3)"
[ -s "$HOME/Films/Quillmarsh/death-restart-2.mp4" ] || fail "from a terminal, no video written"
echo "PASS: bad options before a window; existing file, unwritable folder, full disk, unverified replay, Ctrl+C, a lost display leave nothing; WebM; the videos folder, waiting for a key only with no terminal"
