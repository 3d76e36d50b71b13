"""The one palette every Quillmarsh picture is drawn from.

Pixel grids in the other scripts use one character per pixel; this table
says what colour each character stands for. '.' is always transparent.
The first seven colours are the game's own (the arena, tiles, UI); the rest
are the shades the sprites need around them.
"""

# The game's colours: the C++ side draws with these too.
STONE = (78, 74, 78)
PAPER = (222, 238, 214)
SKY = (109, 194, 202)
BLUE = (89, 125, 206)
ORANGE = (245, 105, 4)
RED = (208, 70, 72)
NIGHT = (50, 60, 100)

# Grey of the control rows on the title screen.
ROW_GREY = (133, 149, 161)

COLOURS = {
    # game colours
    's': STONE,
    'p': PAPER,
    'y': SKY,
    'b': BLUE,
    'o': ORANGE,
    'r': RED,
    'n': NIGHT,
    # outline: darker than both the stone tiles and the night blue, so a
    # sprite keeps its edge on every background the game uses
    'k': (26, 22, 34),
    # shades
    'w': (255, 255, 255),
    'q': ROW_GREY,
    'Q': (178, 190, 196),   # light grey
    'S': (50, 47, 54),      # stone shadow
    'm': (104, 100, 108),   # stone light
    'd': (58, 82, 152),     # blue shadow
    'Y': (255, 214, 92),    # yellow / gold
    'O': (178, 62, 16),     # orange shadow
    'R': (138, 38, 52),     # red shadow
    'P': (250, 160, 150),   # pink highlight
    'f': (246, 196, 150),   # skin
    'F': (208, 138, 100),   # skin shadow
    'g': (140, 190, 92),    # zombie green
    'G': (78, 124, 66),     # zombie green shadow
    'h': (92, 58, 44),      # brown (hair, wood)
    'H': (146, 98, 62),     # light brown
    'v': (110, 64, 140),    # purple
    'V': (72, 40, 96),      # purple shadow
    'u': (172, 120, 200),   # light purple
    'e': (170, 228, 232),   # sky highlight
    'N': (32, 36, 62),      # night shadow
    'c': (72, 150, 160),    # sky shadow
}

TRANSPARENT = (0, 0, 0, 0)


def rgba(ch):
    """RGBA for one grid character."""
    if ch == '.' or ch == ' ':
        return TRANSPARENT
    r, g, b = COLOURS[ch]
    return (r, g, b, 255)
