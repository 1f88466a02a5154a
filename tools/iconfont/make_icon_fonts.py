#!/usr/bin/python3
"""Makes the application's icon fonts from the pinned web font.

The variable woff2 becomes a plain TrueType file (its default instance is outlined at regular
weight), and a static instance with FILL=1 is cut from it under a family name of its own, because
Qt 6.4 cannot set variation axes at run time. Both keep only the icons that the application names:
the whole font's glyphs would cost memory in every process that draws an icon.

The names come from the sources: every string literal that is the name of an icon of the font, the
preset icons, and the names handed to the icon views. A name in the table (TABLE.cpp) is drawn by
its code point; any other is drawn as its own text, which the font's ligatures turn into the icon,
so the cut fonts keep the letters and the ligatures of the names they keep. The build fails when a
name that the code hands to an icon is no icon of the font, or has no glyph in a cut font.

usage: make_icon_fonts.py names SOURCE.woff2 SRC_DIR NAMES.txt
       make_icon_fonts.py cut SOURCE.woff2 TABLE.cpp NAMES.txt OUTLINED.ttf FILLED.ttf
"""

import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

FAMILY = "Material Symbols Outlined"
FILLED_FAMILY = "Material Symbols Outlined Filled"
REQUIRED_AXES = {"FILL", "wght", "opsz"}
NAME_CHARS = "abcdefghijklmnopqrstuvwxyz0123456789_"

LITERAL = re.compile(r'"([a-z][a-z0-9_]*)"')
# Calls that take an icon's name: their literal names must be icons of the font.
ICON_CALL = re.compile(r"\b(MIcon|iconPart|IconButton|templateImage|templatePixmap|glyph|iconAndText|InfoLine"
                       r"|PermissionStep|setIcon|setName|makeInfoLabel|smallButton)\s*\(")
CALL_LITERAL = re.compile(r'QStringLiteral\("([a-z][a-z0-9_]*)"\)')
PRESET_ICONS = re.compile(r"UserPreset::icons\(\)\s*\{(.*?)\n\}", re.S)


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


def ligature_names(font):
    """Icon name -> glyph name, from the font's ligatures over the characters of names."""
    letters = {glyph: chr(code) for code, glyph in font.getBestCmap().items() if chr(code) in NAME_CHARS}
    names = {}
    if "GSUB" not in font:
        return names
    for lookup in font["GSUB"].table.LookupList.Lookup:
        for table in lookup.SubTable:
            table = table.ExtSubTable if lookup.LookupType == 7 else table
            for first, ligatures in getattr(table, "ligatures", {}).items():
                for ligature in ligatures:
                    parts = [first] + ligature.Component
                    if all(part in letters for part in parts):
                        names.setdefault("".join(letters[part] for part in parts), ligature.LigGlyph)
    return names


def source_files(src_dir):
    for root, _, files in os.walk(src_dir):
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(root, name)


def source_names(src_dir):
    """(every snake-case literal, the names that must be icons) of the sources."""
    literals, required = set(), {}
    for path in source_files(src_dir):
        with open(path, encoding="utf-8") as source:
            text = source.read()
        literals |= set(LITERAL.findall(text))
        for number, line in enumerate(text.splitlines(), 1):
            if ICON_CALL.search(line):
                for name in CALL_LITERAL.findall(line):
                    required.setdefault(name, f"{path}:{number}")
        if path.endswith("UserPreset.cpp"):
            for body in PRESET_ICONS.findall(text):
                for name in CALL_LITERAL.findall(body):
                    required.setdefault(name, f"{path} (UserPreset::icons)")
    return literals, required


def write_if_changed(path, text):
    """Leaves an unchanged file alone, so that the fonts are not cut again for nothing."""
    if os.path.exists(path):
        with open(path, encoding="utf-8") as old:
            if old.read() == text:
                return
    with open(path, "w", encoding="utf-8") as new:
        new.write(text)


def names_command(source, src_dir, names_path):
    icons = ligature_names(load(source))
    literals, required = source_names(src_dir)
    unknown = sorted(f"{name} ({where})" for name, where in required.items() if name not in icons)
    if unknown:
        sys.exit("these icon names have no glyph in the icon font: " + ", ".join(unknown))
    wanted = sorted((literals & icons.keys()) | required.keys())
    write_if_changed(names_path, "".join(name + "\n" for name in wanted))


def table_entries(path):
    """The table's {"name", 0xCODE} entries."""
    with open(path, encoding="utf-8") as table:
        entries = {name: int(code, 16) for name, code in
                   re.findall(r'\{"([a-z0-9_]+)",\s*0x([0-9A-Fa-f]+)\}', table.read())}
    if not entries:
        sys.exit(f"{path}: no icon table found")
    return entries


def read_names(path):
    with open(path, encoding="utf-8") as names:
        return [line.strip() for line in names if line.strip()]


def check_table(font, table):
    """Each entry's code point must be the glyph that its name's ligature gives."""
    icons = ligature_names(font)
    cmap = font.getBestCmap()
    wrong = sorted(f"{name} U+{code:04X}" for name, code in table.items()
                   if name not in icons or cmap.get(code) != icons[name])
    if wrong:
        sys.exit(f"the table's code points do not name these icons in the font: {wrong}")


def keep_only(font, table, names):
    cmap = font.getBestCmap()
    icons = ligature_names(font)
    missing = sorted(name for name in names if name not in icons)
    if missing:
        sys.exit(f"the font has no icon named {missing}")
    glyphs = {icons[name] for name in names}
    codes = set(table.values()) | {code for code, glyph in cmap.items() if glyph in glyphs}
    codes |= {ord(char) for char in NAME_CHARS}
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_legacy = True
    options.name_languages = ["*"]
    options.notdef_outline = True
    # The ligatures of the kept names only: closing over them would bring back every icon.
    options.layout_features = ["rlig", "liga"]
    options.layout_closure = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codes)
    subsetter.subset(font)
    return font


def has_outline(font, glyph):
    glyf = font["glyf"]
    return glyph in glyf.keys() and glyf[glyph].numberOfContours != 0


def check_cut(path, table, names):
    """Every kept name must reach a drawn glyph in the file as written: by code point or ligature."""
    font = TTFont(path)
    cmap = font.getBestCmap()
    icons = ligature_names(font)
    blank = []
    for name in names:
        glyph = cmap.get(table[name]) if name in table else icons.get(name)
        if glyph is None or not has_outline(font, glyph):
            blank.append(name)
    if blank:
        sys.exit(f"{path}: no glyph for the icons {sorted(blank)}")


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


def cut_command(source, table_path, names_path, outlined_path, filled_path):
    table = table_entries(table_path)
    names = sorted(set(read_names(names_path)) | table.keys())
    outlined = load(source)
    check_table(outlined, table)
    keep_only(outlined, table, names).save(outlined_path)
    keep_only(filled_instance(load(source)), table, names).save(filled_path)
    for path in (outlined_path, filled_path):
        check_cut(path, table, names)


def main(argv):
    if len(argv) == 5 and argv[1] == "names":
        names_command(*argv[2:])
    elif len(argv) == 7 and argv[1] == "cut":
        cut_command(*argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
