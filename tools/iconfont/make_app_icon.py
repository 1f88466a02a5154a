#!/usr/bin/python3
"""Draws the application's icon from the filled icon font: the "coffee" glyph in white on a
rounded square of the accent colour, as an SVG file.

usage: make_app_icon.py FILLED.ttf OUTPUT.svg
"""

import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.ttLib import TTFont

GLYPH = 0xEFEF  # coffee
SIZE = 256
INSET = 40  # room around the glyph inside the square
RADIUS = 56
ACCENT = "#2C4A6B"


def main(source, output):
    font = TTFont(source)
    name = font.getBestCmap().get(GLYPH)
    if name is None:
        sys.exit(f"{source}: the font has no glyph for U+{GLYPH:04X}")
    glyphs = font.getGlyphSet()
    bounds = BoundsPen(glyphs)
    glyphs[name].draw(bounds)
    if bounds.bounds is None:
        sys.exit(f"{source}: the glyph for U+{GLYPH:04X} is empty")
    x_min, y_min, x_max, y_max = bounds.bounds
    pen = SVGPathPen(glyphs)
    glyphs[name].draw(pen)

    scale = (SIZE - 2 * INSET) / max(x_max - x_min, y_max - y_min)
    # Font units grow upwards; the picture's grow downwards.
    dx = (SIZE - (x_max - x_min) * scale) / 2 - x_min * scale
    dy = (SIZE - (y_max - y_min) * scale) / 2 + y_max * scale
    svg = (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">\n'
        f'  <rect width="{SIZE}" height="{SIZE}" rx="{RADIUS}" fill="{ACCENT}"/>\n'
        f'  <path transform="matrix({scale:.6f} 0 0 {-scale:.6f} {dx:.3f} {dy:.3f})" fill="#FFFFFF" d="{pen.getCommands()}"/>\n'
        "</svg>\n"
    )
    with open(output, "w", encoding="utf-8") as out:
        out.write(svg)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
