#!/usr/bin/python3
"""Makes the application's icon fonts from the pinned web font.

The variable woff2 becomes a plain TrueType file (its default instance is outlined at regular
weight), and a static instance with FILL=1 is cut from it under a family name of its own, because
Qt 6.4 cannot set variation axes at run time. Both keep only the icons that the application's
table names (the code points of TABLE.cpp): the whole font's glyphs would cost memory in every
process that draws an icon.

usage: make_icon_fonts.py SOURCE.woff2 TABLE.cpp OUTLINED.ttf FILLED.ttf
"""

import re
import sys

from fontTools import subset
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


def table_codepoints(path):
    """The code points of the table's {"name", 0xCODE} entries."""
    with open(path, encoding="utf-8") as table:
        codes = {int(code, 16) for code in re.findall(r'\{"[a-z0-9_]+",\s*0x([0-9A-Fa-f]+)\}', table.read())}
    if not codes:
        sys.exit(f"{path}: no icon table found")
    return codes


def keep_only(font, codes):
    missing = codes - set(font.getBestCmap())
    if missing:
        sys.exit(f"the font has no glyph for {sorted(f'U+{code:04X}' for code in missing)}")
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_legacy = True
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.layout_features = []
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codes)
    subsetter.subset(font)
    return font


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    source, table, outlined_path, filled_path = argv[1:]
    codes = table_codepoints(table)
    keep_only(load(source), codes).save(outlined_path)
    keep_only(filled_instance(load(source)), codes).save(filled_path)


if __name__ == "__main__":
    main(sys.argv)
