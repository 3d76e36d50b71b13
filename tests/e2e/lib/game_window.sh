# Shared by the scripts that play the real binary: sourced first thing, with
# the binary's path as the script's only argument. Runs the script under a
# display of its own, then gives it `game` (the binary), `work` (a scratch
# folder removed at exit) and the functions below, which set `game_pid` and
# `wid` (the game's window). A script may define its own `fail` after this.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)

if [ -z "${QUILLMARSH_E2E_DISPLAY:-}" ]; then
  export ALSOFT_DRIVERS=null QUILLMARSH_E2E_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" "$@"
fi

# Only the sanitizer build reads these.
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$repo_root/tests/lsan.supp

game=$(realpath "$1")
work=$(mktemp -d /tmp/quillmarsh-e2e-XXXXXX)
# The game keeps settings and replays: here in the scratch folder, never in
# the home folder of whoever runs the tests.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
game_pid=
wid=
keep_work=
cleanup() {
  for key in a s d w j Escape F11 F12 Tab; do xdotool keyup "$key" 2>/dev/null || true; done
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then kill "$game_pid"; fi
  if [ -z "$keep_work" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

# On a failure the scratch folder, with its screenshots and the game's
# output, is kept for a look.
fail() {
  echo "FAIL: $*"
  echo "--- standard error of the game (last lines):"
  tail -n 40 "$work/err.txt" 2>/dev/null || true
  keep_work=1
  echo "screenshots and output kept in $work"
  exit 1
}

# True when $1, a run's standard error, holds no sanitizer report.
sanitizer_clean() {
  ! grep -qE "ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer" "$1"
}

# Runs the command given until it succeeds, every tenth of a second, for at
# most $1 seconds; false if it never does. Scripts wait for what they check
# with it, never for the clock. The bounds are generous, for a busy machine,
# and only a fault reaches them: the library's own waits give `patience`
# seconds.
patience=120
within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Starts the game with the arguments given, its output going to
# $work/out.txt and $work/err.txt, and waits until its window is up (titled
# $window_title, "Quillmarsh" unless the caller sets it) and shows a first
# picture. The game alone is shown on $game_display where the caller sets it;
# the helpers stay on this script's display.
start_game() {
  local title=${window_title:-Quillmarsh}
  : >"$work/out.txt"
  : >"$work/err.txt"
  DISPLAY=${game_display:-$DISPLAY} "$game" "$@" >"$work/out.txt" 2>"$work/err.txt" &
  game_pid=$!
  wid=
  within "$patience" window_named "$title" || fail "no window named $title"
  within "$patience" window_drawn || fail "the window named $title shows no picture"
}

# Sets `wid` to the window titled $1 (a regular expression), if there is one.
window_named() {
  wid=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ]
}

# Has the window drawn a picture? Until its first frame it is black, the
# root window's colour under Xvfb; every picture of the game has colour.
window_drawn() {
  snap drawn && [ "$(/usr/bin/convert "$shot" -format '%[fx:maxima]' info:)" != 0 ]
}

# Holds a key for $2 seconds (the game polls the keyboard once a frame), then
# lets a few frames pass.
hold() {
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
  sleep 0.2
}

# Holds a key down until the window's pixel at (x, y) turns the wanted colour
# (a hold bar has filled), however fast or slow the game runs.
hold_until() {
  local key=$1 x=$2 y=$3 want=$4
  hold_until_true "$key" pixel_is "$x" "$y" "$want" || fail "holding $key did not turn ($x, $y) to $want"
}

# Holds a key down until the command given succeeds (within `patience`), then
# lets it go; false if it never does. The game reads the keyboard once a
# frame, so a key pressed and let go at once can fall between two frames.
hold_until_true() {
  local key=$1 seen=0
  shift
  xdotool keydown "$key"
  within "$patience" "$@" || seen=1
  xdotool keyup "$key"
  return $seen
}

# Waits until the game's window has been drawn five more times. The game
# reads the keyboard at the start of each frame and draws every frame, paused
# or not, so by then it has read the keys as they are now.
frames_pass() {
  /usr/bin/python3 "$repo_root/tools/frames_drawn.py" "$wid" 5 "$patience"
}

# Presses a key that acts when pressed (Escape pauses and resumes) until the
# command given succeeds, then lets it go; false if it never does. A press is
# only a press to the game if it read the key up since the last one: after
# an effect, the key stays up until the game has drawn a few frames, for the
# next press. When a press has no effect for a while, the key is let go and
# the effect still watched for a while, then it is pressed again.
press_until() {
  local key=$1 deadline=$((SECONDS + patience))
  shift
  while :; do
    xdotool keydown "$key"
    if within 30 "$@"; then
      xdotool keyup "$key"
      frames_pass || fail "the game drew no frame after $key was let go"
      return 0
    fi
    xdotool keyup "$key"
    within 5 "$@" && return 0
    [ "$SECONDS" -lt "$deadline" ] || return 1
  done
}

# Is the window's pixel (x, y) the colour $3 ("r,g,b")?
pixel_is() { [ "$(window_pixel "$1" "$2")" = "$3" ]; }
pixel_is_not() { ! pixel_is "$@"; }

# On the title screen of an 800x600 window: chooses the keyboard and binds the
# five controls, Left, Down, Right, Jump and Shoot, to the keys given, then
# waits until the arena shows. The right end of the keyboard panel darkens once
# the device is chosen, and the right end of control row i once that control
# is bound (window pixels: the title is drawn at twice its size). The key held
# for the device goes on to bind Left.
bind_controls() {
  local panel bound_row="81,91,98" i=0 key  # the row grey under a bound control's overlay
  panel=$(window_pixel 580 318)
  xdotool keydown "$1"
  within "$patience" pixel_is_not 580 318 "$panel" || fail "holding $1 did not choose the keyboard"
  for key in "$@"; do
    if [ "$i" -lt 4 ]; then
      hold_until "$key" 786 $((360 + 50 * i)) "$bound_row"
    else
      # Once Shoot is bound the title leaves 60 frames later: hold on until
      # the arena's open air shows at world (60, 50).
      hold_until "$key" 120 96 "222,238,214"
    fi
    i=$((i + 1))
  done
}

# Colour of the window's pixel (x, y) in a fresh screenshot, as "r,g,b".
window_pixel() {
  snap pixel && px "$1" "$2"
}

# The window's size, as WIDTHxHEIGHT.
window_size() { xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
window_size_is() { [ "$(window_size)" = "$1" ]; }

# The window is made anew on each switch to or from fullscreen: finds it
# again, waits until it is $1 (WIDTHxHEIGHT) and shows a picture.
find_window() {
  within "$patience" game_window_sized "$1" || fail "the window is $(window_size 2>/dev/null), not $1"
  within "$patience" window_drawn || fail "the $1 window shows no picture"
}
game_window_sized() { window_named Quillmarsh && window_size_is "$1"; }

# Asks for a 1000x600 window, which the game widens to keep its 4:3 picture.
resize_to_1000x750() {
  xdotool windowsize "$wid" 1000 600
  within "$patience" window_size_is 1000x750 || fail "resized window is $(window_size), not 1000x750"
}

# Sends the close request a window manager sends (there is none under Xvfb)
# and fails unless the game then ends with status 0 and, in the sanitizer
# build, without a report. $1 names the moment in messages.
close_and_check() {
  /usr/bin/python3 "$repo_root/tools/request_close.py" "$wid"
  wait_for_exit "$1" 120
  [ "$ended_with" -eq 0 ] || fail "exit status $ended_with ($1)"
  sanitizer_clean "$work/err.txt" || fail "sanitizer report on standard error ($1)"
}

# Waits up to $2 seconds for the game to end, fails if it does not ($1 names
# the moment), and sets `ended_with` to its exit status.
wait_for_exit() {
  within "$2" game_ended || fail "the game did not end ($1)"
  ended_with=0
  wait "$game_pid" || ended_with=$?
  game_pid=
}
game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }

# Takes a screenshot of the window named $1; px reads its pixels. Each one is
# a few quick commands, which matters on a busy machine: the waits take many.
snap() {
  shot="$work/$1.png"
  import -window "$wid" "$shot"
}
px() {
  /usr/bin/convert "$shot" -format "%[fx:int(255*p{$1,$2}.r+0.5)],%[fx:int(255*p{$1,$2}.g+0.5)],%[fx:int(255*p{$1,$2}.b+0.5)]" info:
}
stone=78,74,78
# The window's paper: where the camera's shake has moved the arena off an edge.
paper=222,238,214
# The entrance in the ceiling above the pedestal, in an 800x600 window (twice
# the arena's pixels; the view starts at the arena's row 2).
entrance="320 16"

# Where the player's blue hood (the only pixels of that colour) is over the
# central platform in the last screenshot, as "x top" in window pixels (its
# mean x, its top row), or nothing.
hood_place() {
  platform_points "#597DCE" | tr ' ' '\n' |
    awk -F, 'NF >= 3 {sum += $1; n++; if (top == "" || $2 < top) top = $2}
             END {if (n) print int(sum / n) + 256, top + 150}'
}
# The pixels of colour $1 in the strip over the central platform (window x 256
# to 543, y 150 to 229) of the last screenshot, as "x,y,colour" counted from
# the strip's corner, separated by spaces; nothing if there are none.
platform_points() {
  /usr/bin/convert "$shot" -crop 288x80+256+150 +repage -fill black +opaque "$1" -transparent black sparse-color:-
}
# The top row of the hood of a player standing on the central platform.
standing_top=194

# Does the player stand still on the central platform? In a fresh screenshot
# the hood is at a standing player's height, where it was in the last one
# this asked about.
player_standing() {
  local place
  snap "standing"
  place=$(hood_place)
  [ -n "$place" ] && [ "${place#* }" -eq "$standing_top" ] && [ "$place" = "${last_place:-}" ]
  local standing=$?
  last_place=$place
  return $standing
}
last_place=

# Waits until the player has dropped in (or landed after a jump) and stands
# on the central platform; $1 names the moment.
wait_until_standing() {
  last_place=
  within "$patience" player_standing || fail "the player did not come to stand on the central platform ($1)"
}

# Waits until the player has dropped in and its landing is over: it stands
# still on the central platform, and the hearts shown above it for a second
# after the landing are gone.
wait_until_landed() {
  last_place=
  within "$patience" landing_over || fail "the player's landing did not end ($1)"
}
landing_over() { player_standing && ! hearts_shown; }
# Are the player's hearts (red, #D04648) shown over the central platform in
# the last screenshot?
hearts_shown() { [ -n "$(platform_points "#D04648")" ]; }

# The projectile rests on the pedestal (window x 400) above a walking
# player's head: taps towards it until the player stands below it, then jumps
# straight up. Taking it closes the entrance. A tap walks the player for as
# many frames as the key happens to be down, more on a busy machine: each
# turn back halves the tap, so the player closes in instead of swinging
# across the pedestal. Each step waits until the player stands again.
take_projectile() {
  local step x key last="" tap=0.03
  for step in $(seq 1 60); do
    last_place=
    within "$patience" standing_or_taken || fail "the player did not come to stand on the central platform ($1)"
    [ "$(px $entrance)" = "$stone" ] && return 0
    x=${last_place% *}
    if [ "$x" -ge 394 ] && [ "$x" -le 406 ]; then
      hold_until_true w player_off_the_ground || fail "the player did not jump ($1)"
    else
      if [ "$x" -lt 394 ]; then key=d; else key=a; fi
      if [ -n "$last" ] && [ "$key" != "$last" ]; then
        tap=$(awk -v t="$tap" 'BEGIN { t /= 2; if (t < 0.01) t = 0.01; print t }')
      fi
      last=$key
      hold "$key" "$tap"
    fi
  done
  fail "the entrance did not close: no projectile taken ($1)"
}
standing_or_taken() { player_standing || [ "$(px $entrance)" = "$stone" ]; }
# Has the player's hood risen above a standing player's (or left the
# platform's strip of the picture)?
player_off_the_ground() {
  local place
  snap "jumping"
  place=$(hood_place)
  [ -z "$place" ] || [ "${place#* }" -lt "$standing_top" ]
}

# Waits until the run's countdown has shown and is over, and so the wave has
# begun: its banner's cyan bar (arena y 61 to 64, shrinking from the right
# towards its left end at x 101) shows across a column of the picture at
# arena x 110, then no longer does. The screen may shake a few pixels either
# way: the column is longer than the bar is tall, and nine pixels inside its
# left end. Cyan is nowhere else in the arena, and not in the darkness of a
# player already killed by the wave.
wait_for_wave_start() {
  within "$patience" banner_shown || fail "no countdown banner"
  within "$patience" banner_gone || fail "the countdown did not end"
}
banner_shown() {
  snap banner
  /usr/bin/convert "$shot" -crop 1x24+220+108 +repage -unique-colors txt:- | grep -qi '#00FFFF'
}
banner_gone() { ! banner_shown; }

# The game's message strip along the top of the picture (a refusal, a
# verdict, a screenshot said in the window): over the stone in the top left
# corner of the title's and the arena's picture, window pixel (2, 2) of an
# 800x600 window is darker than stone while a line is up. Each takes a fresh
# screenshot.
message_shown() { snap message && [ "$(px 2 2)" != "$stone" ]; }
message_gone() { snap message && [ "$(px 2 2)" = "$stone" ]; }

# Starts a stand-in display (tests/e2e/lib/resetting_display.py) that forwards
# its clients to this script's display, and sets `stand_in` (its number) and
# `stand_in_pid`; it is stopped at exit.
start_stand_in_display() {
  local real_display=${DISPLAY#:} cookie
  /usr/bin/python3 "$repo_root/tests/e2e/lib/resetting_display.py" "${real_display%%.*}" \
    >"$work/stand_in.txt" 2>"$work/stand_in_err.txt" &
  stand_in_pid=$!
  trap 'kill "$stand_in_pid" 2>/dev/null || true; cleanup' EXIT
  within "$patience" test -s "$work/stand_in.txt" || true
  stand_in=$(head -n 1 "$work/stand_in.txt")
  [ -n "$stand_in" ] || { cat "$work/stand_in_err.txt"; fail "the stand-in display did not start"; }
  # The stand-in passes the real display's cookie through, where it has one.
  cookie=$(xauth list "$DISPLAY" 2>/dev/null | awk '{print $3; exit}')
  [ -z "$cookie" ] || xauth add ":$stand_in" . "$cookie"
}

# Writes to $2 the replay $1 with its recorded digest changed, its checksum
# made good again: a whole, readable replay that desynchronises at its end.
desynchronised_copy() {
  python3 - "$1" "$2" <<'EOF'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
data[-9] ^= 0x5a  # the digest's last byte, just before the checksum
checksum = 0xcbf29ce484222325  # FNV-1a of all before it
for byte in data[:-8]:
    checksum = ((checksum ^ byte) * 0x100000001b3) & 0xffffffffffffffff
data[-8:] = struct.pack('<Q', checksum)
open(sys.argv[2], 'wb').write(data)
EOF
}

# Runs the command given, its output the caller's, and writes to $1 how many
# windows it made on the display meanwhile (CreateNotify on the root window);
# returns the command's status. A program makes its window well before it
# could end, with round trips to the server after it, so the last round trip
# here has its notice queued.
windows_made_by() {
  /usr/bin/python3 - "$@" <<'PYTHON'
import subprocess, sys
from Xlib import X, display
d = display.Display()
d.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
d.sync()
status = subprocess.call(sys.argv[2:], stdin=subprocess.DEVNULL)
d.sync()
made = 0
while d.pending_events():
    if d.next_event().type == X.CreateNotify:
        made += 1
open(sys.argv[1], "w").write("%d\n" % made)
sys.exit(status)
PYTHON
}
