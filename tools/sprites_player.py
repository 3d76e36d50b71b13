"""The player: a small marsh kid in a blue hood with an orange scarf.

Drawn facing right (the game mirrors it). Fills only: the dark outline is
added by pixelgrid.outline so the grids stay easy to edit.
"""
from pixelgrid import grid, blank, paste, outline

# Head and body without legs or the near hand. Row 0 here is row 0 of the cell.
UPPER = grid('''
................
................
................
.....bbbbb......
....bbbbbbbb....
...bebbbbbbbb...
...bbbbbfffffb..
...bbbbfffkfkf..
...dbbbffffffF..
....dbbbFffFF...
....ooooooooo...
...oOoyyyyyyc...
...OO.cyyyycc...
''', 16, 13)


def _eyes(upper, rows):
    g = [row[:] for row in upper]
    for y, text in rows.items():
        g[y] = list(text)
    return g


# Eyes shut: landing squash and lying on the ground.
UPPER_SHUT = _eyes(UPPER, {7: '...bbbbfffkkkf..'})
# Crosses for eyes when dead.
UPPER_DEAD = _eyes(UPPER, {
    6: '...bbbbbfkfkfb..',
    7: '...bbbbffkfkff..',
    8: '...dbbbfkfkffF..',
})
# Scarf end lifted by the wind (walk, jump).
SCARF_UP = {11: '..oOOoyyyyyyc...', 12: '..O...cyyyycc...'}
UPPER_WIND = _eyes(UPPER, SCARF_UP)

# Legs: near leg in night blue with a brown boot, far leg a shade darker.
LEGS = {
    'stand': '''
.....nn..Nn.....
.....hh..Sh.....
''',
    'stride': '''
....NN....nn....
...SS......hh...
''',
    'stride_b': '''
....nn....NN....
...hh......SS...
''',
    'pass': '''
......nnN.......
......hhS.......
''',
    'pass_b': '''
......Nnn.......
......Shh.......
''',
    'tuck': '''
.....nnnnn......
.....hh.Sh......
''',
    'dangle': '''
....nn...Nn.....
....hh....SS....
''',
    'crouch': '''
...nnnnnnnnn....
..hhh.....SSS...
''',
}
LEGS = {k: grid(v, 16, 2) for k, v in LEGS.items()}

HAND = grid('ff\nfF', 2, 2)


def figure(upper, legs, dy=0, hands=((12, 11),)):
    g = blank(16, 16)
    g = paste(g, legs, 0, 13 + dy if dy > 0 else 13)
    g = paste(g, upper, 0, dy)
    for hx, hy in hands:
        g = paste(g, HAND, hx, hy + dy)
    return outline(g)


def stand():
    return [figure(UPPER, LEGS['stand'])]


def walk():
    # Contact, pass (up a pixel), other contact, pass. The near hand swings
    # forward on one contact and tucks behind the body on the other.
    return [
        figure(UPPER, LEGS['stride'], 0, hands=((13, 11),)),
        figure(UPPER_WIND, LEGS['pass'], -1, hands=((12, 11),)),
        figure(UPPER, LEGS['stride_b'], 0, hands=((9, 11),)),
        figure(UPPER_WIND, LEGS['pass_b'], -1, hands=((11, 11),)),
    ]


def jumpfall():
    # Rising: tucked legs, one hand up. Falling: legs out, both hands up and out.
    rising = blank(16, 16)
    rising = paste(rising, LEGS['tuck'], 0, 12)
    rising = paste(rising, UPPER_WIND, 0, -1)
    rising = paste(rising, grid('ff\nff\nyy\n.y', 2, 4), 13, 3)
    falling = blank(16, 16)
    falling = paste(falling, LEGS['dangle'], 0, 13)
    falling = paste(falling, UPPER, 0, 0)
    falling = paste(falling, grid('ff.\n.yy', 3, 2), 0, 8)
    falling = paste(falling, grid('.ff\nyy.', 3, 2), 13, 8)
    return [outline(rising), outline(falling)]


def dead():
    # In the air: crossed eyes, limbs flung out.
    air = blank(16, 16)
    air = paste(air, LEGS['dangle'], 0, 13)
    air = paste(air, UPPER_DEAD, 0, 0)
    air = paste(air, grid('ff.\n.yy', 3, 2), 0, 10)
    air = paste(air, grid('.ff\nyy.', 3, 2), 13, 10)
    # Slumped low with eyes shut; the game also shows it as the landing crouch.
    low = blank(16, 16)
    squashed = [UPPER_SHUT[i] for i in (3, 4, 5, 6, 7, 8, 10, 11)]
    low = paste(low, squashed, 0, 5)
    low = paste(low, HAND, 12, 11)
    low = paste(low, LEGS['crouch'], 0, 13)
    return [outline(air), outline(low)]
