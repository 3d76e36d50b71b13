"""Helpers for pixel art written as text grids (one character per pixel)."""
from palette import rgba


def grid(text, width, height):
    """Parses a block of text into a list of rows (lists of chars).

    Leading/trailing blank lines and indentation are ignored so the grids can
    be written nicely indented in the scripts.
    """
    lines = [ln.strip() for ln in text.strip('\n').split('\n')]
    lines = [ln for ln in lines if ln]
    if len(lines) != height or any(len(ln) != width for ln in lines):
        raise ValueError('grid is %s, wanted %dx%d:\n%s' % (
            [len(ln) for ln in lines], width, height, text))
    return [list(ln) for ln in lines]


def blank(width, height):
    return [['.'] * width for _ in range(height)]


def size(g):
    return len(g[0]), len(g)


def copy(g):
    return [row[:] for row in g]


def paste(dst, src, x, y):
    """Draws src over dst at (x, y); '.' in src leaves dst alone."""
    out = copy(dst)
    w, h = size(out)
    for sy, row in enumerate(src):
        for sx, ch in enumerate(row):
            tx, ty = x + sx, y + sy
            if ch != '.' and 0 <= tx < w and 0 <= ty < h:
                out[ty][tx] = ch
    return out


def shift(g, dx, dy):
    w, h = size(g)
    return paste(blank(w, h), g, dx, dy)


def flip_x(g):
    return [row[::-1] for row in g]


def recolour(g, mapping):
    return [[mapping.get(ch, ch) for ch in row] for row in g]


def outline(g, ink='k'):
    """Puts a 1px dark edge around every filled pixel (4-neighbourhood).

    The sprites are drawn as plain fills and get their outline here, so that
    they read on the light arena and on the dark stone tiles alike.
    """
    w, h = size(g)
    out = copy(g)
    for y in range(h):
        for x in range(w):
            if g[y][x] != '.':
                continue
            for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                if 0 <= nx < w and 0 <= ny < h and g[ny][nx] not in '.':
                    out[y][x] = ink
                    break
    return out


def sheet(cells):
    """Lays cells of equal size left to right; returns an RGBA pixel array."""
    w, h = size(cells[0])
    for c in cells:
        if size(c) != (w, h):
            raise ValueError('cells differ in size')
    rows = []
    for y in range(h):
        row = []
        for c in cells:
            row.extend(rgba(ch) for ch in c[y])
        rows.append(row)
    return len(cells) * w, h, rows
