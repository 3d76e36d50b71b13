"""Enemies and the boss. Side-on foes face right; the game mirrors them."""
from pixelgrid import grid, blank, paste, outline, flip_x, shift


def mirror_half(text, half_width, height):
    """Symmetric sprites are written as their left half only."""
    left = grid(text, half_width, height)
    return [row + row[::-1] for row in left]


# ---------------------------------------------------------------- ugly
# A shambling marsh zombie, arms reaching forward.
UGLY_UPPER = grid('''
................
................
......ggggg.....
.....ggggggg....
.....gggwkggk...
.....Gggggggg...
.....GgRwRwRg...
......GggGgg....
....hhhhHHHggg..
....hHhhhhGGGG..
....hhhhhh......
....hHhhHh......
''', 16, 12)

UGLY_LEGS = [grid(t, 16, 3) for t in ('''
.....GG..gg.....
.....GG..gg.....
....SSS..hhh....
''', '''
......GGgg......
......GGgg......
.....SShhh......
''', '''
.....gg..GG.....
.....gg..GG.....
....hhh..SSS....
''', '''
......ggGG......
......ggGG......
......hhhSS.....
''')]


def ugly():
    cells = []
    for i, legs in enumerate(UGLY_LEGS):
        g = paste(blank(16, 16), legs, 0, 12)
        bob = 1 if i % 2 else 0
        upper = UGLY_UPPER
        if i in (1, 2):  # arms sag on every other step
            upper = [r[:] for r in UGLY_UPPER]
            upper[8] = list('....hhhhHHggg...')
            upper[9] = list('....hHhhhhGGGGg.')
        g = paste(g, upper, 0, bob)
        cells.append(outline(g))
    return cells


# ---------------------------------------------------------------- lunger
# A low marsh hog with a ridge of pale quills. It creeps, then lunges.
LUNGER_BODY = grid('''
................
................
................
................
................
.....p.p.p......
....pQpQpQp.....
...QvQvQvQvvv...
..QvvvvvvvvvYv..
..vvvvvvvvvvvvv.
..VvvvvvvvvvRww.
...VVvvvvvVVvv..
''', 16, 12)

LUNGER_LEGS = [grid(t, 16, 3) for t in ('''
...VV.....vv....
...VV.....vv....
...kk.....kk....
''', '''
....VV...vv.....
....VV...vv.....
....kk...kk.....
''', '''
.....VV.vv......
.....VV.vv......
.....kk.kk......
''', '''
....VV...vv.....
....VV...vv.....
....kk...kk.....
''')]


def lunger():
    cells = []
    for i, legs in enumerate(LUNGER_LEGS):
        g = paste(blank(16, 16), legs, 0, 12)
        g = paste(g, LUNGER_BODY, 0, 1 if i == 2 else 0)
        cells.append(outline(g))
    return cells


def lunger_attack():
    # Wind-up (sinks back), deeper crouch with the quills raised, then the
    # leap with jaws open; the game holds the last cell.
    wind = paste(blank(16, 16), LUNGER_LEGS[2], 0, 12)
    wind = paste(wind, shift(LUNGER_BODY, -1, 2), 0, 0)

    crouch = paste(blank(16, 16), grid('''
...VVV...vvv....
...kkk...kkk....
''', 16, 2), 0, 13)
    body = [r[:] for r in LUNGER_BODY]
    body[4] = list('....p.p.p.p.....')
    body[5] = list('....pQpQpQp.....')
    crouch = paste(crouch, shift(body, -1, 2), 0, 0)

    leap_body = grid('''
................
................
................
................
..p.p.p.p.......
..QpQpQpQp......
.QvQvQvQvvvvv...
QvvvvvvvvvvvYvv.
vvvvvvvvvvvvvvvw
VvvvvvvvvvvvR...
.VVvvvvvvvvRRwww
..VVVvvvvvvvvvv.
''', 16, 12)
    leap = paste(blank(16, 16), leap_body, 0, 0)
    leap = paste(leap, grid('''
VV........vv....
kk.........vv...
............kk..
''', 16, 3), 0, 11)

    bite = paste(blank(16, 16), shift(leap_body, 0, 1), 0, 0)
    bite = paste(bite, grid('''
.VV........vvv..
kk............kk
''', 16, 2), 0, 12)
    bite = [r[:] for r in bite]
    return [outline(wind), outline(crouch), outline(leap), outline(bite)]


# ---------------------------------------------------------------- eye
# A floating eyeball on little bat wings. The body is the 10x10 middle.
EYE_WHITE = grid('''
...pppp...
.pppppppp.
.pppppppp.
pppppppppp
pppppppppp
pppppppppQ
pppppppppQ
.pppppppQ.
.QppppQQQ.
...QQQQ...
''', 10, 10)

IRIS = grid('''
.rr.
ryrr
rkkr
rkkr
.rR.
''', 4, 5)

# Wings are purple so they stand off both the paper and the stone.
EYE_WINGS = [grid(t, 3, 5) for t in ('''
v..
vv.
vvv
.vu
...
''', '''
...
v..
vvv
vvu
...
''', '''
...
...
vvu
vvv
v..
''', '''
...
v..
vvv
vvu
...
''')]


def eye():
    cells = []
    # where the iris sits inside the white, per cell: it glances around
    looks = [(3, 2), (4, 2), (3, 2), (2, 3)]
    for wing, (ix, iy) in zip(EYE_WINGS, looks):
        body = paste(EYE_WHITE, IRIS, ix, iy)
        g = paste(blank(16, 16), body, 3, 3)
        g = paste(g, flip_x(wing), 1, 4)
        g = paste(g, wing, 12, 4)
        cells.append(outline(g))
    return cells


# ---------------------------------------------------------------- bomber
# A round bomb with a lit fuse, kept up by a little spinning rotor.
BOMB = grid('''
...nnnn...
.nnnnnnnn.
.nbennnnn.
nnbnnnnnnn
nnnnnnnnnn
nnnRrnRrnn
nnnnnnnnnn
.nnnnnnnN.
.NnnnnnNN.
...NNNN...
''', 10, 10)

ROTORS = [grid(t, 12, 1) for t in (
    'QQQQQ..QQQQQ',
    '..QQQ..QQQ..',
    '....Q..Q....',
    '..QQQ..QQQ..',
)]
SPARKS = [grid(t, 3, 2) for t in ('.Y.\nYoY', 'Y.o\n.Y.', 'o.Y\nYo.', '.o.\nY.Y')]


def bomber():
    cells = []
    for i in range(4):
        g = paste(blank(16, 16), BOMB, 3, 4)
        g = paste(g, grid('hh', 2, 1), 7, 3)     # rotor hub
        g = paste(g, ROTORS[i], 2, 2)
        g = outline(g)
        g = paste(g, SPARKS[i], 11, 1)           # spark is light, no outline
        g = paste(g, grid('h', 1, 1), 11, 3)     # fuse
        g = paste(g, grid('h', 1, 1), 12, 3)
        cells.append(g)
    return cells


# ---------------------------------------------------------------- boss
# The marsh ogre: horned, one great eye, arms like tree trunks.
BOSS_HALF = '''
................
....p...........
....pp..........
.....pp.........
.....Qpp..vvvvvv
......Qpvvvvvvvv
.......vvvuvvvvv
.......vvuvvvkkk
.......vvvvvkwww
.......vvvvvkwrr
.......vvvvvkwrk
.......vvvvvkwrr
.......Vvvvvvkww
.......VvvRRRRRR
......vvvvRwRwRw
....vvvvvvRRRRRR
...vvvvvvvvvvvvv
..vvuvvVvvvvvvvv
..vuvvvVvvvvuuuu
..vvvvVvvvvuuuuu
..vvvvVvvvvuuuuu
..vvvvVvvvvvuuuu
..vvvv.Vvvvvvvvv
..Vvvv.VvvvvVvvv
.vvvvvv.hhhhhhhh
.vvvvvv.hHhhhhhh
.VvvvvV.hhhhHhhh
..VVVV..VvvvV...
........VvvvV...
........VvvvV...
.......VVVVVV...
................
'''


def boss():
    base = mirror_half(BOSS_HALF, 16, 32)
    cells = []
    # Breathe in, breathe out, roar, breathe out.
    for i in range(4):
        g = [r[:] for r in base]
        if i == 2:
            # roar: the jaw drops, the pupil shrinks to a point
            g[13] = list('.......VvvRwRwRwRwRwRwRwvvV.......'[1:-1])
            g[14] = list('......vvvvRkkkkkkkkkkkkRvvvv......'[1:-1])
            g[15] = list('....vvvvvvRwRwRwRwRwRwRwvvvvvv....'[1:-1])
            g[10] = list(''.join(g[10]).replace('kwrkkrwk', 'kwrrrrwk'))
            g[9] = list(''.join(g[9]).replace('kwrrrrwk', 'kwrkkrwk'))
            g[11] = list(''.join(g[11]).replace('kwrrrrwk', 'kwwrrwwk'))
        if i in (1, 3):
            # the body sinks a pixel, the legs stay put
            top = shift([r[:] for r in g[:27]], 0, 1)
            g = top[:27] + g[27:]
        cells.append(outline(g))
    return cells
