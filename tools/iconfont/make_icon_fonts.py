#!/usr/bin/python3
"""Makes the application's icon fonts from the pinned web font.

The variable woff2 becomes a plain TrueType file (its default instance is outlined at regular
weight), and a static instance with FILL=1 is cut from it under a family name of its own, because
Qt 6.4 cannot set variation axes at run time.

usage: make_icon_fonts.py SOURCE.woff2 OUTLINED.ttf FILLED.ttf
"""

import sys

from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

FAMILY = "Material Symbols Outlined"
FILLED_FAMILY = "Material Symbols Outlined Filled"
REQUIRED_AXES = {"FILL", "wght", "opsz"}


def load(path):
    font = TTFont(path)
    axes = {axis.axisTag for axis in font["fvar"].axes} if "fvar" in font else set()
    missing = REQUIRED_AXES - axes
    if missing:
        sys.exit(f"{path}: the font lacks the axes {sorted(missing)}")
    if font["name"].getDebugName(1) != FAMILY:
        sys.exit(f"{path}: the font's family is not {FAMILY!r}")
    font.flavor = None
    return font


def rename(font, family):
    """Gives the family its new name in every name record that carries it, so Qt lists it apart."""
    style = "Regular"
    names = {1: family, 2: style, 3: f"{family} {style}", 4: f"{family} {style}",
             6: family.replace(" ", "") + "-" + style}
    table = font["name"]
    # Typographic family and style names and the variations prefix would name the old family.
    for name_id in (16, 17, 25):
        table.removeNames(nameID=name_id)
    for name_id, text in names.items():
        table.removeNames(nameID=name_id)
        table.setName(text, name_id, 3, 1, 0x409)


def filled_instance(font):
    pinned = {axis.axisTag: axis.defaultValue for axis in font["fvar"].axes}
    pinned["FILL"] = 1
    instance = instancer.instantiateVariableFont(font, pinned)
    rename(instance, FILLED_FAMILY)
    return instance


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    source, outlined_path, filled_path = argv[1:]
    load(source).save(outlined_path)
    filled_instance(load(source)).save(filled_path)


if __name__ == "__main__":
    main(sys.argv)
