"""Title lettering and the window icon."""
from pixelgrid import blank, paste, grid

# Base letters, 1 px strokes; scaled up 3x and dressed in make_title().
LETTERS = {
    'Q': '''
.###.
#...#
#...#
#...#
#.#.#
#..#.
.##.#
''',
    'u': '''
.....
.....
#...#
#...#
#...#
#..##
.##.#
''',
    'i': '''
#
.
#
#
#
#
#
''',
    'l': '''
#.
#.
#.
#.
#.
#.
.#
''',
    'm': '''
.....
.....
##.#.
#.#.#
#.#.#
#.#.#
#.#.#
''',
    'a': '''
....
....
###.
...#
.###
#..#
.###
''',
    'r': '''
....
....
#.##
##..
#...
#...
#...
''',
    's': '''
....
....
.###
#...
.##.
...#
###.
''',
    'h': '''
#...
#...
#.#.
##.#
#..#
#..#
#..#
''',
}


def _letter(ch):
    rows = [r.strip() for r in LETTERS[ch].strip('\n').split('\n')]
    return [[c == '#' for c in r] for r in rows]


def make_title(word='Quillmarsh', scale=4, width=200, height=100):
    letters = [_letter(c) for c in word]
    base_w = sum(len(l[0]) for l in letters) + len(letters) - 1
    base_h = 7
    mask = [[False] * base_w for _ in range(base_h)]
    x = 0
    for l in letters:
        for y, row in enumerate(l):
            for dx, on in enumerate(row):
                if on:
                    mask[y][x + dx] = True
        x += len(l[0]) + 1
    tw, th = base_w * scale, base_h * scale
    ox, oy = (width - tw) // 2, 28

    def on(px, py):
        bx, by = (px - ox) // scale, (py - oy) // scale
        return 0 <= px - ox < tw and 0 <= py - oy < th and mask[by][bx]

    # gradient bands from top to bottom of the lettering
    bands = 'YYYYooooooooOO'
    g = blank(width, height)
    shadow = 2  # drop shadow depth, in screen pixels
    for py in range(height):
        for px in range(width):
            if on(px, py):
                t = (py - oy) * len(bands) // th
                g[py][px] = bands[t]
                if not on(px, py - 1):
                    g[py][px] = 'w' if py - oy < scale else 'Y'
            elif on(px, py - shadow) or on(px - 1, py - shadow):
                g[py][px] = 'R'
    # a 1px dark outline around lettering and shadow
    filled = [[c != '.' for c in row] for row in g]
    for py in range(height):
        for px in range(width):
            if filled[py][px]:
                continue
            near = any(0 <= px + dx < width and 0 <= py + dy < height and filled[py + dy][px + dx]
                       for dx in (-1, 0, 1) for dy in (-1, 0, 1))
            if near:
                g[py][px] = 'k'

    # reeds and ripples of the marsh below the name
    reed = grid('''
.hh.
.hh.
.hh.
..G.
..G.
.GG.
.G..
.G..
GG..
G...
''', 4, 10)
    for rx, ry in ((14, 66), (22, 62), (170, 64), (180, 60), (188, 67)):
        g = paste(g, reed, rx, ry)
    for wx, wy, n in ((8, 76, 3), (58, 81, 2), (112, 78, 3), (160, 76, 3), (34, 87, 2), (132, 88, 2)):
        # little wave crests: '  ^^^^  ' over '^^    ^^'
        for i in range(n * 8):
            if i % 8 in (2, 3, 4, 5):
                g[wy - 1][wx + i] = 'e' if i % 8 == 3 else 'y'
            elif i % 8 in (0, 1, 6, 7) and 0 < i < n * 8 - 1:
                g[wy][wx + i] = 'c'
    return g


def icon():
    import sprites_player
    face = sprites_player.stand()[0]
    big = blank(32, 32)
    for y in range(16):
        for x in range(16):
            for dy in (0, 1):
                for dx in (0, 1):
                    big[2 * y + dy][2 * x + dx] = face[y][x]
    return big
