#!/usr/bin/python3
"""Waits until an X window has been drawn COUNT more times, changed or not.

The game presents a picture every frame, paused or not, and reads the
keyboard at the start of each: once its window has been drawn a few times
after a key went up, the game has read the key up. The X server's DAMAGE
extension tells of every drawing into the window, whatever it draws.

Usage: /usr/bin/python3 tools/frames_drawn.py WINDOW_ID COUNT TIMEOUT_SECONDS
Exits 0 once the window has been drawn COUNT times, 1 if TIMEOUT_SECONDS
pass first (or the window is gone).   (needs python3-xlib)
"""
import select
import sys
import time

from Xlib import display
from Xlib.ext import damage


def main():
    window_id, count, timeout = int(sys.argv[1], 0), int(sys.argv[2]), float(sys.argv[3])
    d = display.Display()
    if not d.has_extension("DAMAGE"):
        sys.exit("frames_drawn: the X server has no DAMAGE extension")
    d.damage_query_version()
    window = d.create_resource_object("window", window_id)
    failed = []
    d.set_error_handler(lambda err, request: failed.append(err))
    # An event for every drawing request into the window: the game sends its
    # picture in one a frame.
    window.damage_create(damage.DamageReportRawRectangles)
    d.sync()
    if failed:
        return 1  # no such window
    deadline = time.monotonic() + timeout
    drawn = 0
    while drawn < count:
        if d.pending_events() == 0:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([d.fileno()], [], [], left)[0]:
                return 1
        # The library registers a copy of the event's class: compare codes.
        if d.next_event().type == d.extension_event.DamageNotify:
            drawn += 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
