"""Writes every picture under gfx/ from the grids in the sprites_*.py files."""
import os
import sys

from pngfile import write_png
from pixelgrid import sheet
import sprites_player as player
import sprites_foes as foes
import sprites_things as things
import sprites_title as title


def pictures():
    """name -> list of cells. Cells of one sheet share one size."""
    return {
        'player_stand': player.stand(),
        'player_walk': player.walk(),
        'player_jumpfall': player.jumpfall(),
        'player_dead': player.dead(),
        'ugly': foes.ugly(),
        'lunger': foes.lunger(),
        'lunger_attack': foes.lunger_attack(),
        'eye': foes.eye(),
        'bomber': foes.bomber(),
        'boss': foes.boss(),
        'bouncy': things.bouncy(),
        'mute': things.mute(),
        'projectile': things.projectile(),
        'pedestal': things.pedestal(),
        'heart': things.heart(),
        'powerup_health': things.powerup_health(),
        'keyboard': things.keyboard(),
        'gamepad': things.gamepad(),
        'left': things.left(),
        'down': things.down(),
        'right': things.right(),
        'jump': things.jump(),
        'throw': things.throw(),
        'title': [title.make_title()],
        'icon': [title.icon()],
    }


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for name, cells in sorted(pictures().items()):
        w, h, rows = sheet(cells)
        write_png(os.path.join(out_dir, name + '.png'), w, h, rows)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'gfx')
