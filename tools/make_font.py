"""Builds gfx/font/Tiny_04b.ttf from font_glyphs.py with FontForge.

One font pixel is 128 units and the em is 1024 units, i.e. 8 pixels: at a
character size of 8 every font pixel lands on one screen pixel, at 16 on
2x2, at 24 on 3x3, so the text stays crisp.
"""
import os
import sys

import fontforge

from font_glyphs import GLYPHS, rows

PX = 128
EM = 8 * PX
ASCENT = 6 * PX    # 5 px capitals plus a pixel of air above
DESCENT = 2 * PX   # descenders and the gap to the next line


def draw_glyph(glyph, grid):
    pen = glyph.glyphPen()
    for r, line in enumerate(grid):
        top = (5 - r) * PX - PX  # row 4 sits on the baseline
        for c, ch in enumerate(line):
            if ch != '#':
                continue
            x0, y0 = c * PX, top
            pen.moveTo((x0, y0))
            pen.lineTo((x0, y0 + PX))
            pen.lineTo((x0 + PX, y0 + PX))
            pen.lineTo((x0 + PX, y0))
            pen.closePath()
    pen = None
    glyph.removeOverlap()
    glyph.correctDirection()
    glyph.width = (len(grid[0]) + 1) * PX


def build(path):
    font = fontforge.font()
    font.encoding = 'UnicodeBmp'
    font.em = EM
    font.ascent = ASCENT
    font.descent = DESCENT
    font.fontname = 'QuillmarshTiny'
    font.familyname = 'Quillmarsh Tiny'
    font.fullname = 'Quillmarsh Tiny'
    font.weight = 'Regular'
    font.version = '1.0'
    font.copyright = 'Quillmarsh project, CC-BY-4.0'
    for key in ('os2_winascent', 'os2_typoascent', 'hhea_ascent'):
        setattr(font, key + '_add', 0)
    for key in ('os2_windescent', 'os2_typodescent', 'hhea_descent'):
        setattr(font, key + '_add', 0)
    font.os2_winascent = ASCENT
    font.os2_windescent = DESCENT
    font.os2_typoascent = ASCENT
    font.os2_typodescent = -DESCENT
    font.os2_typolinegap = 0
    font.hhea_ascent = ASCENT
    font.hhea_descent = -DESCENT
    font.hhea_linegap = 0
    # An empty .notdef: a character the table lacks shows as a blank, and
    # a glyph with ink is then proof the character is really in the font.
    notdef = font.createChar(-1, '.notdef')
    notdef.width = 4 * PX
    for ch in sorted(GLYPHS):
        glyph = font.createChar(ord(ch), fontforge.nameFromUnicode(ord(ch)))
        draw_glyph(glyph, rows(ch))
    font.generate(path, flags=('no-FFTM-table', 'omit-instructions'))


if __name__ == '__main__':
    out = sys.argv[1] if len(sys.argv) > 1 else 'gfx/font/Tiny_04b.ttf'
    os.makedirs(os.path.dirname(out), exist_ok=True)
    build(out)
