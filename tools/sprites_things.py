"""Props, pick-ups, UI panels and icons."""
from pixelgrid import grid, blank, paste, outline, flip_x, size


def bouncy():
    # The pad lives in the lower half of its tile (the game's hit box).
    rest = grid('''
................
................
................
................
................
................
................
................
................
..PPPrrrrrrrrr..
..rRRRRRRRRRRR..
....QQQQQQQQ....
.....qqqqqq.....
....QQQQQQQQ....
..mmmmmmmmmmss..
................
''', 16, 16)
    squashed = grid('''
................
................
................
................
................
................
................
................
................
................
................
................
.PPPPrrrrrrrrrr.
.rRRRRRRRRRRRRR.
..mmmmmmmmmmss..
................
''', 16, 16)
    return [outline(rest), outline(squashed)]


SPEAKER = grid('''
......Q.
.....QQ.
....QQQ.
QQQQQQQ.
QqqqQQQ.
QqqqQQQ.
QQQQQQQ.
....QQQ.
.....QQ.
......Q.
''', 8, 10)


def mute():
    muted = paste(blank(16, 16), SPEAKER, 1, 3)
    muted = paste(muted, grid('''
rr.rr
rrrrr
.rrr.
rrrrr
rr.rr
''', 5, 5), 10, 5)
    playing = paste(blank(16, 16), SPEAKER, 1, 3)
    playing = paste(playing, grid('''
..yy..
..yyy.
..y.yy
..y..y
..y...
yyy...
yyy...
''', 6, 7), 9, 3)
    return [outline(muted), outline(playing)]


def projectile():
    # A stitched marsh ball; the seam makes its spin visible.
    return [outline(grid('''
......
.Yoo..
.oYoO.
.ooYO.
..OOw.
......
''', 6, 6))]


def pedestal():
    return [outline(grid('''
......
.QQQQ.
.qqqm.
..Qq..
..Qq..
..Qq..
..Qq..
..Qq..
..Qq..
..Qq..
..Qq..
..Qq..
..Qq..
.QQqm.
.qqmm.
......
''', 6, 16))]


def heart():
    return [grid('''
rr.rr
rPrrr
rrrrR
.rrR.
..R..
''', 5, 5)]


def powerup_health():
    return [outline(grid('''
.......
.rr.rr.
.rPrrr.
.rrrrR.
..rrR..
...R...
.......
''', 7, 7))]


# --- choice panels (keyboard / gamepad) -------------------------------------
def _panel(w, h):
    """A dark rounded panel; white text goes on it."""
    g = blank(w, h)
    for y in range(h):
        for x in range(w):
            corner = (x in (0, w - 1)) and (y in (0, h - 1))
            if corner:
                continue
            edge = x in (0, w - 1) or y in (0, h - 1)
            if edge:
                g[y][x] = 'k'
            elif y == 1:
                g[y][x] = 'b'      # top light
            elif y == h - 2:
                g[y][x] = 'N'      # bottom shade
            else:
                g[y][x] = 'n'
    return g


KEYBOARD = grid('''
kkkkkkkkkkkkkkkkkkkkkk
kQQQQQQQQQQQQQQQQQQQQk
kQpQpQpQpQpQpQpQpQpQqk
kQQQQQQQQQQQQQQQQQQQqk
kQQpQpQpQpQpQpQpQpQQqk
kQQQQQQQQQQQQQQQQQQQqk
kQpQpQpppppppppQpQpQqk
kQQQQQQQQQQQQQQQQQQQqk
kqqqqqqqqqqqqqqqqqqqqk
kkkkkkkkkkkkkkkkkkkkkk
''', 22, 10)

GAMEPAD = grid('''
...kkkkkkkkkkkkkk...
..kQQQQQQQQQQQQQQk..
.kQQQQQQQQQQQQQQrQk.
kQQQkQQQQQQQQQQrRbQk
kQQkkkQQqqQqqQQQQbQk
kQQQkQQQQQQQQQQyQQQk
kQQQQQQQQQQQQQQQQQQk
kqQQQQqkkkkkkqQQQQqk
.kqqqqk......kqqqqk.
..kkkk........kkkk..
''', 20, 10)


def keyboard():
    g = _panel(98, 20)
    g = paste(g, KEYBOARD, 3, 5)
    return [g]


def gamepad():
    g = _panel(98, 20)
    g = paste(g, GAMEPAD, 3, 5)
    return [g]


# --- control icons -----------------------------------------------------------
def _keycap(symbol):
    """A 20x20 key cap with a light symbol centred on it."""
    g = blank(20, 20)
    cap = grid('''
.kkkkkkkkkkkkkkkkkk.
kbbbbbbbbbbbbbbbbbbk
kbnnnnnnnnnnnnnnnndk
kbnnnnnnnnnnnnnnnndk
kbnnnnnnnnnnnnnnnndk
kbnnnnnnnnnnnnnnnndk
kbnnnnnnnnnnnnnnnndk
kbnnnnnnnnnnnnnnnndk
kbnnnnnnnnnnnnnnnndk
kbnnnnnnnnnnnnnnnndk
kbnnnnnnnnnnnnnnnndk
kbnnnnnnnnnnnnnnnndk
kbnnnnnnnnnnnnnnnndk
kbnnnnnnnnnnnnnnnndk
kbnnnnnnnnnnnnnnnndk
kbnnnnnnnnnnnnnnnndk
kddddddddddddddddddk
kNNNNNNNNNNNNNNNNNNk
.kkkkkkkkkkkkkkkkkk.
....................
''', 20, 20)
    g = paste(g, cap, 0, 0)
    sw, sh = size(symbol)
    return paste(g, symbol, (20 - sw) // 2, 2 + (14 - sh) // 2)


ARROW_LEFT = grid('''
...p......
..pp......
.ppppppppp
pppppppppp
.ppppppppp
..pp......
...p......
''', 10, 7)


def left():
    return [_keycap(ARROW_LEFT)]


def right():
    return [_keycap(flip_x(ARROW_LEFT))]


def down():
    arrow = [list(col) for col in zip(*ARROW_LEFT)]   # transpose: points up
    return [_keycap(arrow[::-1])]


def jump():
    # An up arrow leaving a ground line: jump.
    return [_keycap(grid('''
....o....
...ooo...
..ooooo..
.ooooooo.
ooooooooo
...ooo...
...ooo...
...ooo...
.........
ppppppppp
''', 9, 10))]


def throw():
    # A ball flying off with speed lines.
    return [_keycap(grid('''
........kkk..
.......kYook.
ppppp.kYoooOk
......koooOOk
.pppppkooOOOk
.......kOOOk.
..ppp...kkk..
''', 13, 7))]
