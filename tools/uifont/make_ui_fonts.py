#!/usr/bin/python3
"""Cuts the application's own Japanese UI faces from the desktop's Japanese family.

The desktop's Japanese faces hold some 65,000 glyphs, and FreeType sizes its per-face tables by the
glyph count when a face is opened: about 1 MB for each of the two faces every window draws with.
The cut keeps only the characters the application's texts use (printable ASCII, every non-ASCII
character of its sources and bundled texts, kana and common punctuation) under a family name of
its own, with outlines, hints, metrics and layout tables as they were, so that text draws exactly
as before. Characters it lacks (names the user typed) fall back to the full face at run time.

The family is found with fontconfig, as the application finds it. A machine without it gets no cut
and the build goes on: OUT_DIR then holds no faces and the application draws with the system's.
The cut is redone only when the characters or the source faces change.

usage: make_ui_fonts.py OUT_DIR STAMP TEXT_FILE...
"""

import hashlib
import os
import re
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

FAMILY = "Tavrel UI JP"
FILE_STEM = "TavrelUIJP"
SIDECAR = FILE_STEM + ".source"
STYLES = {"Regular": 400, "Bold": 700}
FC_WEIGHTS = {"Regular": 80, "Bold": 200}

# Beyond the sources' own characters: printable ASCII, Latin-1 letters and signs, general
# punctuation, arrows, CJK punctuation, kana, full-width forms, and what dates in Japanese use.
RANGES = [(0x20, 0x7E), (0xA0, 0xFF), (0x2010, 0x2027), (0x2030, 0x203B), (0x2190, 0x2193),
          (0x3000, 0x303F), (0x3041, 0x3096), (0x3099, 0x30FF), (0xFF01, 0xFF5E), (0xFF61, 0xFF9F)]
DATE_WORDS = "年月日時分秒曜火水木金土午前後"
ESCAPE = re.compile(r"\\u([0-9A-Fa-f]{4})|QChar\(0x([0-9A-Fa-f]{2,5})\)")


def fc_match(pattern, fmt):
    try:
        done = subprocess.run(["fc-match", "-f", fmt, pattern], capture_output=True, text=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        return ""
    return done.stdout


def source_faces():
    """The family the desktop draws Japanese in and its Regular and Bold faces, or None."""
    family = fc_match("sans-serif:lang=ja", "%{family[0]}")
    if not family:
        return None
    faces = {}
    for style, weight in STYLES.items():
        found = fc_match(f"{family}:style={style}",
                         "%{family[0]}\n%{file}\n%{index}\n%{fontformat}\n%{weight}\n%{lang}").split("\n")
        # fontconfig answers with its best match whatever is installed: it must be this family's
        # face of that weight (fontconfig's 80 and 200) and cover Japanese.
        if len(found) != 6 or found[0] != family or found[3] not in ("CFF", "TrueType") or \
                found[4] != str(FC_WEIGHTS[style]) or "ja" not in found[5].split("|"):
            return None
        faces[style] = (found[1], int(found[2]))
    if faces["Regular"] == faces["Bold"]:
        return None
    return family, faces


def text_characters(paths):
    codes = set()
    for path in paths:
        try:
            text = read_text(path)
        except UnicodeDecodeError:
            continue
        if text is None:
            continue
        codes.update(ord(c) for c in text if ord(c) > 0x7E)
        for short, long in ESCAPE.findall(text):
            codes.add(int(short or long, 16))
    for first, last in RANGES:
        codes.update(range(first, last + 1))
    codes.update(ord(c) for c in DATE_WORDS)
    # Controls and surrogates draw nothing.
    return {c for c in codes if c >= 0x20 and not 0x7F <= c < 0xA0 and not 0xD800 <= c < 0xE000}


def rename(font, style, weight):
    """Gives the face the family's own name in every record that names it, so it never clashes."""
    if font["OS/2"].usWeightClass != weight:
        raise ValueError(f"the {style} face has the weight {font['OS/2'].usWeightClass}, not {weight}")
    postscript = f"{FILE_STEM}-{style}"
    names = {1: FAMILY, 2: style, 3: f"{FAMILY} {style}", 4: f"{FAMILY} {style}", 6: postscript}
    table = font["name"]
    for name_id in (1, 2, 3, 4, 6, 16, 17, 21, 22):
        table.removeNames(nameID=name_id)
    for name_id, text in names.items():
        table.setName(text, name_id, 3, 1, 0x409)
    if "CFF " in font:
        cff = font["CFF "].cff
        top = cff[cff.fontNames[0]]
        cff.fontNames = [postscript]
        top.FamilyName = FAMILY
        top.FullName = f"{FAMILY} {style}"


def cut(path, index, codes, style, weight):
    # The source's own timestamp keeps the cut the same from build to build.
    font = TTFont(path, fontNumber=index, lazy=False, recalcTimestamp=False)
    options = subset.Options()
    # Everything that decides how a glyph looks or where it sits stays as it was.
    options.layout_features = ["*"]
    options.hinting = True
    options.desubroutinize = False
    options.legacy_kern = True
    options.notdef_outline = True
    options.prune_unicode_ranges = False
    options.recalc_bounds = False
    options.name_IDs = ["*"]
    options.name_legacy = True
    options.name_languages = ["*"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codes & set(font.getBestCmap()))
    subsetter.subset(font)
    rename(font, style, weight)
    return font


def identity(family, faces, codes):
    """What the cut depends on: this script, the source faces and the characters."""
    with open(__file__, "rb") as script:
        lines = [hashlib.sha256(script.read()).hexdigest(), family]
    for style, (path, index) in sorted(faces.items()):
        stat = os.stat(path)
        lines.append(f"{style} {path} {index} {stat.st_size} {stat.st_mtime_ns}")
    lines.append("".join(chr(c) for c in sorted(codes)))
    return "\n".join(lines) + "\n"


def remove(paths):
    for path in paths:
        if os.path.exists(path):
            os.remove(path)


def read_text(path):
    try:
        with open(path, encoding="utf-8") as text_file:
            return text_file.read()
    except OSError:
        return None


def write_text(path, text):
    with open(path, "w", encoding="utf-8") as text_file:
        text_file.write(text)


def write_cut(family, faces, codes, outputs, sidecar):
    """Cuts both faces; a face fontTools cannot cut leaves the application on the system's faces."""
    try:
        for (style, weight), output in zip(STYLES.items(), outputs):
            path, index = faces[style]
            cut(path, index, codes, style, weight).save(output + ".part")
    except Exception as error:  # pylint: disable=broad-except
        print(f"make_ui_fonts: warning: no cut of {family}: {error}")
        remove([output + ".part" for output in outputs])
        return False
    for output in outputs:
        os.replace(output + ".part", output)
    # The sidecar names the family the faces were cut from: the application uses them only while
    # the desktop still draws Japanese in that family.
    write_text(sidecar, family + "\n")
    return True


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    out_dir, stamp = argv[1], argv[2]
    outputs = [os.path.join(out_dir, f"{FILE_STEM}-{style}.otf") for style in STYLES]
    sidecar = os.path.join(out_dir, SIDECAR)
    key_file = stamp + ".key"
    os.makedirs(out_dir, exist_ok=True)
    found = source_faces()
    if found is None:
        print("make_ui_fonts: no Japanese Regular and Bold faces found; the application draws with the system's")
        remove(outputs + [sidecar, key_file])
    else:
        family, faces = found
        codes = text_characters(argv[3:])
        key = identity(family, faces, codes)
        present = all(os.path.exists(path) for path in outputs + [sidecar])
        if not present or read_text(key_file) != key:
            remove(outputs + [sidecar, key_file])
            if write_cut(family, faces, codes, outputs, sidecar):
                write_text(key_file, key)
    write_text(stamp, "")


if __name__ == "__main__":
    main(sys.argv)
