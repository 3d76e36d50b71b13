#!/usr/bin/python3
"""Asks an X window to close, as a window manager does when its close button is
clicked: a WM_DELETE_WINDOW client message. Bare Xvfb has no window manager,
and xdotool's windowclose destroys the window instead of asking.

Usage: /usr/bin/python3 tools/request_close.py WINDOW_ID   (needs python3-xlib)
"""
import sys

from Xlib import X, display, protocol

d = display.Display()
window = d.create_resource_object("window", int(sys.argv[1], 0))
event = protocol.event.ClientMessage(
    window=window,
    client_type=d.intern_atom("WM_PROTOCOLS"),
    data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
window.send_event(event, event_mask=X.NoEventMask)
# A round trip, not a flush: once the server has answered, it has delivered
# the message. A client that only flushes and exits can be gone before a busy
# server has read its request, and the request is then lost with it.
d.sync()
d.close()
