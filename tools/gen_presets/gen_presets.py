#!/usr/bin/env python3
"""Turns the preset shape definitions (presetShapeDefinitions.xml) into the text
rectangle tables of the library: for each of the 187 presets, in byte order of
their names (the preset id is the position, from 1), the default adjust values,
the guide list and the names of the four text-rectangle edges.

  python3 tools/gen_presets/gen_presets.py [DEFINITIONS.xml] > core/fut/oa12guides/oa12_preset_tables.cpp
  python3 tools/gen_presets/gen_presets.py --check [DEFINITIONS.xml]

--check compares the output with the committed table instead of printing it.
Either way the totals the library relies on are verified first.
"""
import os
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DEFAULT_INPUT = os.path.normpath(os.path.join(ROOT, "..", "shared", "data", "presetShapeDefinitions.xml"))
OUTPUT = os.path.join(ROOT, "core", "fut", "oa12guides", "oa12_preset_tables.cpp")
NS = "{http://schemas.openxmlformats.org/drawingml/2006/main}"

# The adjust list of a shape keeps only "adj" and adj1 to adj8, so presets that
# name their adjust values otherwise refer to them by position.
ADJUST_RENAMES = {
    "decagon": {"vf": "adj1"},
    "heptagon": {"hf": "adj1", "vf": "adj2"},
    "hexagon": {"adj": "adj1", "vf": "adj2"},
    "star5": {"hf": "adj2", "vf": "adj3"},
    "star6": {"hf": "adj2"},
    "star7": {"hf": "adj2", "vf": "adj3"},
    "star10": {"hf": "adj2"},
}
# Presets whose adjust values become fixed guides at the head of their list.
ADJUSTS_AS_GUIDES = {"pentagon"}

# The definitions name the pie's text edges as (il, ir, it, ib): its top and right
# are exchanged, which would give an inverted rectangle.
RECT_FIXES = {"pie": (("il", "ir", "it", "ib"), ("il", "it", "ir", "ib"))}

ADJUST_NAMES = {"adj"} | {"adj%d" % i for i in range(1, 9)}
BOX_EDGES = ("l", "t", "r", "b")
INT32 = (-(2**31), 2**31 - 1)

EXPECTED_PRESETS = 187
EXPECTED_WHOLE_BOX = 50
EXPECTED_GUIDES = 3000
EXPECTED_LARGEST = ("gear9", 242)
EXPECTED_EMPTY = {"flowChartInternalStorage", "flowChartManualInput", "flowChartPunchedCard"}


class Preset:
    def __init__(self, name):
        self.name = name
        self.defaults = [0] * 8
        self.guides = []  # (name, formula)
        self.edges = None  # names of the l, t, r, b edges; None: the whole box


def fail(message):
    sys.exit("gen_presets: " + message)


def val_number(preset, formula):
    parts = formula.split(" ")
    if len(parts) != 2 or parts[0] != "val":
        fail("%s: adjust formula %r is not 'val N'" % (preset, formula))
    value = int(parts[1])
    if not INT32[0] <= value <= INT32[1]:
        fail("%s: adjust value %d out of range" % (preset, value))
    return value


def clean_formula(formula, renames):
    # The engine reads two blanks in a row as an empty argument (a 0). A few
    # definitions have a doubled blank where one was meant ("*/ vc  vf 100000" for
    # "*/ vc vf 100000"), which puts the text of heptagon, pentagon, star5 and
    # star7 above the shape and leftArrow/upArrow guides off their tips, so the
    # tables keep single blanks.
    return " ".join(renames.get(token, token) for token in formula.split(" ") if token)


def read_preset(element):
    preset = Preset(element.tag)
    renames = ADJUST_RENAMES.get(preset.name, {})
    av = element.find(NS + "avLst")
    adjusts = [] if av is None else [(gd.get("name"), gd.get("fmla")) for gd in av.findall(NS + "gd")]
    if preset.name in ADJUSTS_AS_GUIDES:
        preset.guides.extend(adjusts)
        adjusts = []
    for position, (name, formula) in enumerate(adjusts):
        name = renames.get(name, name)
        if name not in ADJUST_NAMES:
            fail("%s: adjust value %r has no rename" % (preset.name, name))
        index = 0 if name == "adj" else int(name[3:]) - 1
        if index != position:
            fail("%s: adjust value %r is not at position %d" % (preset.name, name, position + 1))
        preset.defaults[index] = val_number(preset.name, formula)

    gd_list = element.find(NS + "gdLst")
    for gd in [] if gd_list is None else gd_list.findall(NS + "gd"):
        preset.guides.append((gd.get("name"), clean_formula(gd.get("fmla"), renames)))

    rect = element.find(NS + "rect")
    if rect is not None:
        edges = tuple(renames.get(rect.get(k), rect.get(k)) for k in BOX_EDGES)
        if preset.name in RECT_FIXES:
            given, meant = RECT_FIXES[preset.name]
            if edges != given:
                fail("%s: text edges %s, expected %s to mend" % (preset.name, edges, given))
            edges = meant
        if edges != BOX_EDGES:
            preset.edges = edges
    if preset.edges is None:
        preset.guides = []
        preset.defaults = [0] * 8
    return preset


BUILTINS = set(BOX_EDGES) | ADJUST_NAMES | set(
    "w h hc vc ss ls wd2 wd3 wd4 wd5 wd6 wd8 wd10 wd12 wd32 hd2 hd3 hd4 hd5 hd6 hd8 "
    "ssd2 ssd4 ssd6 ssd8 cd8 cd4 3cd8 cd2 5cd8 3cd4 7cd8".split())
OPERATORS = set("*/ +- +/ ?: abs at2 cat2 cos max min mod pin sat2 sin sqrt tan val".split())


def is_number(token):
    try:
        int(token)
        return True
    except ValueError:
        return False


def verify(presets):
    if len(presets) != EXPECTED_PRESETS:
        fail("%d presets, expected %d" % (len(presets), EXPECTED_PRESETS))
    whole = [p for p in presets if p.edges is None]
    guided = [p for p in presets if p.edges is not None]
    if len(whole) != EXPECTED_WHOLE_BOX:
        fail("%d whole-box presets, expected %d" % (len(whole), EXPECTED_WHOLE_BOX))
    total = sum(len(p.guides) for p in guided)
    if total != EXPECTED_GUIDES:
        fail("%d guides, expected %d" % (total, EXPECTED_GUIDES))
    largest = max(guided, key=lambda p: len(p.guides))
    if (largest.name, len(largest.guides)) != EXPECTED_LARGEST:
        fail("largest list %s (%d), expected %s (%d)" % ((largest.name, len(largest.guides)) + EXPECTED_LARGEST))
    empty = {p.name for p in guided if not p.guides}
    if empty != EXPECTED_EMPTY:
        fail("presets without guides: %s" % sorted(empty))
    # Every formula may refer only to earlier guides, built-ins and numbers, and
    # no guide may hide a box edge: the edges are fetched by name.
    for p in guided:
        known = set(BUILTINS)
        for name, formula in p.guides:
            if name in BOX_EDGES:
                fail("%s: guide %r hides a box edge" % (p.name, name))
            tokens = formula.split(" ")
            if tokens[0] not in OPERATORS:
                fail("%s: guide %r has no operator" % (p.name, name))
            for token in tokens[1:]:
                if token and not is_number(token) and token not in known:
                    fail("%s: guide %r refers to %r before it exists" % (p.name, name, token))
            known.add(name)
        for edge in p.edges:
            if edge not in known:
                fail("%s: text edge %r is no guide" % (p.name, edge))


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def render(presets):
    out = []
    w = out.append
    w("// Generated by tools/gen_presets/gen_presets.py from presetShapeDefinitions.xml; do not edit.")
    w("// Regenerate: python3 tools/gen_presets/gen_presets.py [presetShapeDefinitions.xml] >")
    w("//   core/fut/oa12guides/oa12_preset_tables.cpp")
    w('#include "oa12guides/oa12_preset_tables.h"')
    w("")
    total = sum(len(p.guides) for p in presets)
    w("const Oa12PresetGuide kOa12PresetGuides[%d] = {" % total)
    first = []
    offset = 0
    for preset_id, p in enumerate(presets, 1):
        first.append(offset)
        if p.guides:
            w("    // %d %s" % (preset_id, p.name))
        for name, formula in p.guides:
            w("    {%s, %s}," % (c_string(name), c_string(formula)))
        offset += len(p.guides)
    w("};")
    w("")
    w("const Oa12PresetShape kOa12PresetShapes[%d] = {" % len(presets))
    for preset_id, p in enumerate(presets, 1):
        defaults = ", ".join(str(v) for v in p.defaults)
        if p.edges is None:
            edges = "nullptr, nullptr, nullptr, nullptr"
        else:
            edges = ", ".join(c_string(e) for e in p.edges)
        w("    {%s, {%s}, %d, %d, {%s}},  // %d" % (c_string(p.name), defaults, first[preset_id - 1], len(p.guides),
                                                 edges, preset_id))
    w("};")
    return "\n".join(out) + "\n"


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    source = args[0] if args else DEFAULT_INPUT
    root = ET.parse(source).getroot()
    elements = sorted(root, key=lambda e: e.tag.encode("utf-8"))
    presets = [read_preset(e) for e in elements]
    verify(presets)
    text = render(presets)
    if not check:
        sys.stdout.write(text)
        return 0
    with open(OUTPUT, encoding="utf-8") as f:
        if f.read() != text:
            fail("%s is not what the definitions give; regenerate it" % OUTPUT)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
