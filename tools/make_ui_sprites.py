#!/usr/bin/env python3
"""Writes the SVG sources of the two UI picture atlases the screens look up by name:

    content/sprites/classes/  commander portraits and flags, class, skill, item and
                              attacker icons ("sprites/classes.json" once packed)
    content/sprites/maptip/   the campaign map's island pictures ("sprites/maptip.json")

The build packs each folder into an atlas (tools/pack_atlas.py). Names, one SVG each:

    {Commander}                    portrait, 128 x 128
    {Commander}-Flag               banner on a pole, 96 x 128
    {Commander}-FlagMini           the same banner, 48 x 64
    {Commander}-FlagNano           the banner alone, 32 x 32
    Class-{Defender}-LV{0..3}      class weapon in a round badge, 96 x 96
    Skill-{Defender}-LV{0..3}      class skill in a hexagon, 96 x 96
    Item-{Item}-LV{0..3}           item on a rounded square, 96 x 96
    Attacker{Attacker}             raider bust in a dark red badge, 96 x 96
    Attacker-Unknown               a raider not met yet, 96 x 96
    Map-{island}-on / -off         the island seen from above, 160 wide; "off" in greys

Levels read without text: the rim is iron (0), bronze (1), silver (2) or gold (3), gets
wider with the level, and carries one pip per level. A skill not learned yet (level 0)
is drawn dimmed.

Inputs: the enumerators of game/config/Identifiers.h (declaration order and names), each
commander's colour (_commanderExtraStat._color of content/config/troops/commander-*.json),
the islands of content/config/islands-outside.json and the "map", "houses" and "props" of
each content/islands/<id>.island.json. Island pictures: MAP_PAD pixels of margin, then one
square per grid cell, the first map row at the top.

    python3 tools/make_ui_sprites.py           rewrite the folders (stale SVGs removed)
    python3 tools/make_ui_sprites.py --check   exit 1 when a file differs from what
                                               the inputs give now
Standard library only; the output depends only on the inputs.
"""
import argparse
import colorsys
import glob
import json
import math
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CONTENT = os.path.join(ROOT, "content")
IDENTIFIERS = os.path.join(ROOT, "game", "config", "Identifiers.h")
CONSTANT = os.path.join(ROOT, "game", "flow", "Constant.h")

MAP_WIDTH = 160
MAP_PAD = 8

# Palette of the existing UI sprites.
NAVY = "#1d2b3a"
NAVY2 = "#27394d"
GOLD = "#c9a45c"
WOOD = "#8b5a2b"
WOOD_DARK = "#5b3a1a"
STEEL = "#dfe6ee"
STEEL_DARK = "#5b6670"
IRON = "#6d737a"
DARK_STEEL = "#aab2ba"   # worn blades and tines, light enough on dark badges
CREAM = "#f4ecd8"
CHARCOAL = "#2b2b2e"
RAIDER_RED = "#7a1f1f"
RAIDER_BG = "#3a1414"

LEVEL_RIM = ["#77716a", "#b87333", "#c9d2dc", "#ffd23f"]
LEVEL_RIM_DARK = ["#3e3a36", "#6e3f18", "#6f7a86", "#b8860b"]


def fail(msg):
    sys.stderr.write("make_ui_sprites: " + msg + "\n")
    sys.exit(1)


# --- inputs ------------------------------------------------------------------------------

def read_enum(text, name):
    m = re.search(r"enum class " + name + r"\b[^{]*\{(.*?)\};", text, re.S)
    if not m:
        fail(f"{IDENTIFIERS}: enum {name} not found")
    body = re.sub(r"//[^\n]*", "", m.group(1))
    out = []
    for entry in body.split(","):
        entry = entry.strip()
        if not entry:
            continue
        em = re.match(r"(\w+)\s*=\s*(-?\d+)$", entry)
        if not em:
            fail(f"{IDENTIFIERS}: enum {name}: cannot read \"{entry}\"")
        out.append((em.group(1), int(em.group(2))))
    return out


def read_max_level(text, field):
    m = re.search(r"\b" + field + r"\s*=\s*(\d+)", text)
    if not m:
        fail(f"{CONSTANT}: {field} not found")
    return int(m.group(1))


def load_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        fail(f"{path}: {e}")


def commander_colours():
    colours = {}
    for path in sorted(glob.glob(os.path.join(CONTENT, "config", "troops", "commander-*.json"))):
        d = load_json(path)
        try:
            cid = d["_classify"]["_commanderID"]
            rgba = d["_commanderExtraStat"]["_color"]
        except (KeyError, TypeError):
            fail(f"{path}: needs _classify._commanderID and _commanderExtraStat._color")
        colours[cid] = tuple(float(c) for c in rgba[:3])
    return colours


# --- colour helpers ----------------------------------------------------------------------

def hexc(rgb):
    return "#%02x%02x%02x" % tuple(max(0, min(255, round(c * 255))) for c in rgb)


def shade(rgb, f):
    """f < 1 darkens towards black, f > 1 lightens towards white."""
    if f <= 1:
        return tuple(c * f for c in rgb)
    t = f - 1
    return tuple(c + (1 - c) * t for c in rgb)


def luminance(rgb):
    return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]


def parse_hex(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255 for i in (0, 2, 4))


def grey(h):
    """A colour's grey of the same lightness, a little flattened."""
    y = luminance(parse_hex(h))
    y = 0.25 + 0.6 * y
    return hexc((y, y, y))


def svg(w, h, body, view=None):
    vb = f' viewBox="{view}"' if view else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}"{vb}>\n'
            + "".join("  " + line + "\n" for line in body) + "</svg>\n")


def g(transform, parts):
    return [f'<g transform="{transform}">'] + ["  " + p for p in parts] + ["</g>"]


# --- level frames ------------------------------------------------------------------------

def pips(level, y=86):
    out = []
    if level <= 0:
        return out
    step = 15
    x0 = 48 - step * (level - 1) / 2
    for i in range(level):
        x = x0 + i * step
        out.append(f'<polygon points="{x:g},{y - 7} {x + 6:g},{y} {x:g},{y + 7} {x - 6:g},{y}" '
                   f'fill="{LEVEL_RIM[level]}" stroke="{NAVY}" stroke-width="2"/>')
    return out


def frame_circle(level, fill=NAVY2):
    w = 4 + level
    return [f'<circle cx="48" cy="48" r="45" fill="{LEVEL_RIM_DARK[level]}"/>',
            f'<circle cx="48" cy="48" r="{45 - w}" fill="{fill}" stroke="{LEVEL_RIM[level]}" '
            f'stroke-width="{w}"/>']


def hexagon(r, cx=48, cy=48):
    return " ".join(f"{cx + r * math.cos(math.radians(a)):.1f},{cy + r * math.sin(math.radians(a)):.1f}"
                    for a in range(0, 360, 60))


def frame_hexagon(level, fill="#243a52"):
    w = 4 + level
    return [f'<polygon points="{hexagon(46)}" fill="{LEVEL_RIM_DARK[level]}"/>',
            f'<polygon points="{hexagon(46 - w)}" fill="{fill}" stroke="{LEVEL_RIM[level]}" '
            f'stroke-width="{w}" stroke-linejoin="round"/>']


def frame_square(level, fill="#3d2f22"):
    w = 4 + level
    return [f'<rect x="2" y="2" width="92" height="92" rx="18" fill="{LEVEL_RIM_DARK[level]}"/>',
            f'<rect x="{2 + w}" y="{2 + w}" width="{92 - 2 * w}" height="{92 - 2 * w}" rx="{18 - w / 2:g}" '
            f'fill="{fill}" stroke="{LEVEL_RIM[level]}" stroke-width="{w}"/>']


# --- weapons and things, each drawn about its own origin, pointing up ---------------------

def sword(length=60, blade=STEEL):
    b = length * 0.68
    return [f'<polygon points="-4,10 -4,{-b + 8:g} 0,{-b:g} 4,{-b + 8:g} 4,10" fill="{blade}" '
            f'stroke="{STEEL_DARK}" stroke-width="2" stroke-linejoin="round"/>',
            f'<line x1="0" y1="6" x2="0" y2="{-b + 10:g}" stroke="{STEEL_DARK}" stroke-width="1.5"/>',
            f'<rect x="-13" y="9" width="26" height="6" rx="2" fill="{GOLD}" stroke="{WOOD_DARK}" stroke-width="1.5"/>',
            f'<rect x="-3" y="15" width="6" height="{length * 0.22:g}" rx="2" fill="{WOOD}"/>',
            f'<circle cx="0" cy="{15 + length * 0.22 + 3:g}" r="4.5" fill="{GOLD}" stroke="{WOOD_DARK}" stroke-width="1.5"/>']


def round_shield(r, face, rim=IRON):
    return [f'<circle cx="0" cy="0" r="{r}" fill="{face}" stroke="{rim}" stroke-width="{max(2, r / 7):.1f}"/>',
            f'<line x1="{-r * 0.65:.1f}" y1="{-r * 0.65:.1f}" x2="{r * 0.65:.1f}" y2="{r * 0.65:.1f}" '
            f'stroke="{hexc(shade(parse_hex(face), 0.7))}" stroke-width="{r / 6:.1f}"/>',
            f'<line x1="{-r * 0.65:.1f}" y1="{r * 0.65:.1f}" x2="{r * 0.65:.1f}" y2="{-r * 0.65:.1f}" '
            f'stroke="{hexc(shade(parse_hex(face), 0.7))}" stroke-width="{r / 6:.1f}"/>',
            f'<circle cx="0" cy="0" r="{r * 0.3:.1f}" fill="{STEEL}" stroke="{STEEL_DARK}" stroke-width="2"/>']


def bow(h=62, wood=WOOD, arrow=True):
    half = h / 2
    parts = [f'<path d="M-8 {-half:g} C24 {-half * 0.6:g} 24 {half * 0.6:g} -8 {half:g}" fill="none" '
             f'stroke="{wood}" stroke-width="6" stroke-linecap="round"/>',
             f'<line x1="-8" y1="{-half:g}" x2="-8" y2="{half:g}" stroke="#e8e0d0" stroke-width="2"/>']
    if arrow:
        parts += [f'<line x1="-18" y1="0" x2="26" y2="0" stroke="{WOOD_DARK}" stroke-width="3"/>',
                  '<polygon points="32,0 22,-6 22,6" fill="#dfe6ee" stroke="#5b6670" stroke-width="1"/>',
                  '<polygon points="-18,0 -24,-5 -14,-5 -10,0 -14,5 -24,5" fill="#c0392b"/>']
    return parts


def spear(length=84, head=STEEL):
    half = length / 2
    return [f'<line x1="0" y1="{half:g}" x2="0" y2="{-half + 14:g}" stroke="{WOOD}" stroke-width="6.5" stroke-linecap="round"/>',
            f'<path d="M0 {-half:g} C6 {-half + 8:g} 6 {-half + 14:g} 0 {-half + 20:g} '
            f'C-6 {-half + 14:g} -6 {-half + 8:g} 0 {-half:g} Z" fill="{head}" stroke="{STEEL_DARK}" stroke-width="1.5"/>',
            f'<rect x="-4" y="{-half + 19:g}" width="8" height="4" fill="{IRON}"/>']


def pitchfork(length=72):
    half = length / 2
    top = -half + 18
    return [f'<line x1="0" y1="{half:g}" x2="0" y2="{top:g}" stroke="{WOOD}" stroke-width="5" stroke-linecap="round"/>',
            f'<path d="M-11 {-half:g} L-11 {top:g} L11 {top:g} L11 {-half:g}" fill="none" stroke="{DARK_STEEL}" '
            f'stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>',
            f'<line x1="0" y1="{top:g}" x2="0" y2="{-half:g}" stroke="{DARK_STEEL}" stroke-width="4" stroke-linecap="round"/>']


def club(length=58, wood=WOOD, spikes=False):
    half = length / 2
    parts = [f'<path d="M-3 {half:g} L-9 {-half + 8:g} C-9 {-half - 2:g} 9 {-half - 2:g} 9 {-half + 8:g} L3 {half:g} Z" '
             f'fill="{wood}" stroke="{WOOD_DARK}" stroke-width="2" stroke-linejoin="round"/>']
    if spikes:
        for y in (-half + 4, -half + 14):
            parts.append(f'<polygon points="-9,{y:g} -15,{y + 2:g} -9,{y + 5:g}" fill="{STEEL}"/>')
            parts.append(f'<polygon points="9,{y:g} 15,{y + 2:g} 9,{y + 5:g}" fill="{STEEL}"/>')
    return parts


def axe(length=60, head=STEEL):
    half = length / 2
    return [f'<line x1="0" y1="{half:g}" x2="0" y2="{-half:g}" stroke="{WOOD}" stroke-width="5" stroke-linecap="round"/>',
            f'<path d="M0 {-half + 2:g} L12 {-half - 2:g} C20 {-half + 6:g} 20 {-half + 18:g} 12 {-half + 24:g} '
            f'L0 {-half + 16:g} Z" fill="{head}" stroke="{STEEL_DARK}" stroke-width="2" stroke-linejoin="round"/>']


def hammer(length=62, head=IRON):
    half = length / 2
    return [f'<rect x="-3.5" y="{-half + 10:g}" width="7" height="{length - 10:g}" rx="3" fill="{WOOD}" stroke="{WOOD_DARK}" stroke-width="1.5"/>',
            f'<rect x="-20" y="{-half:g}" width="40" height="20" rx="3" fill="{head}" stroke="#33383d" stroke-width="2"/>',
            f'<rect x="-20" y="{-half + 3:g}" width="6" height="14" fill="{STEEL}" opacity="0.6"/>',
            f'<rect x="-5" y="{half - 8:g}" width="10" height="8" rx="2" fill="{WOOD_DARK}"/>']


def banner_pole(colour=GOLD):
    return ['<line x1="0" y1="36" x2="0" y2="-36" stroke="#8b5a2b" stroke-width="5" stroke-linecap="round"/>',
            '<circle cx="0" cy="-38" r="4" fill="#ffd23f" stroke="#b8860b" stroke-width="1.5"/>',
            f'<path d="M2 -32 L32 -26 L22 -16 L32 -6 L2 -2 Z" fill="{colour}" stroke="#5b3a1a" '
            'stroke-width="2" stroke-linejoin="round"/>']


# --- class, skill and item icons -----------------------------------------------------------

def class_art(defender):
    if defender == "Commander":
        return (g("translate(38 50) rotate(-12)", banner_pole("#c0392b"))
                + g("translate(56 52) rotate(32)", sword(58)))
    if defender == "Militia":
        return (g("translate(38 52) rotate(30)", club(52))
                + g("translate(54 52) rotate(-26)", pitchfork(66)))
    if defender == "Infantry":
        return (g("translate(56 44) rotate(38)", sword(64))
                + g("translate(40 54)", round_shield(21, "#2f5f9e", GOLD)))
    if defender == "Archer":
        return g("translate(44 48) rotate(-35)", bow(64))
    if defender == "Pike":
        return g("translate(48 48) rotate(45)", spear(92))
    fail(f"no class picture for DefenderID {defender}; add one to class_art")


def skill_art(defender):
    if defender == "Commander":  # "Lead from the Front": the banner goes first
        return (g("translate(36 50) rotate(-8)", banner_pole(GOLD))
                + ['<path d="M48 64 L70 64 L70 56 L84 68 L70 80 L70 72 L48 72 Z" fill="#ffd23f" '
                   'stroke="#b8860b" stroke-width="2" stroke-linejoin="round"/>'])
    if defender == "Militia":  # "No Skill": a pitchfork struck out
        return (g("translate(48 48) rotate(-30)", pitchfork(62))
                + ['<circle cx="48" cy="48" r="27" fill="none" stroke="#c0392b" stroke-width="6"/>',
                   '<line x1="29" y1="67" x2="67" y2="29" stroke="#c0392b" stroke-width="6"/>'])
    if defender == "Infantry":  # leap: an arc over, a sword slamming down, a shock ring
        return (['<ellipse cx="60" cy="72" rx="22" ry="6" fill="none" stroke="#ffd23f" stroke-width="3"/>',
                 '<ellipse cx="60" cy="72" rx="12" ry="3" fill="#ffd23f" opacity="0.7"/>',
                 '<path d="M16 70 C20 30 44 18 58 30" fill="none" stroke="#e8e0d0" stroke-width="4" '
                 'stroke-dasharray="6 4" stroke-linecap="round"/>',
                 '<polygon points="60,22 62,36 50,31" fill="#e8e0d0"/>']
                + g("translate(62 46) rotate(180)", sword(46))
                + ['<line x1="36" y1="76" x2="30" y2="84" stroke="#ffd23f" stroke-width="3" stroke-linecap="round"/>',
                   '<line x1="84" y1="76" x2="90" y2="82" stroke="#ffd23f" stroke-width="3" stroke-linecap="round"/>'])
    if defender == "Archer":  # volley: arrows raining down on a spot
        parts = ['<ellipse cx="50" cy="76" rx="26" ry="6" fill="#1d2b3a" stroke="#c9a45c" stroke-width="2"/>']
        for dx, dy in ((-18, -6), (0, 0), (18, -6), (-9, -20), (9, -20)):
            parts += g(f"translate({48 + dx} {44 + dy}) rotate(-20)",
                       ['<line x1="0" y1="-16" x2="0" y2="14" stroke="#e8e0d0" stroke-width="3"/>',
                        '<polygon points="0,20 -5,11 5,11" fill="#dfe6ee" stroke="#5b6670" stroke-width="1"/>',
                        '<polygon points="0,-16 -4,-22 4,-22" fill="#c0392b"/>'])
        return parts
    if defender == "Pike":  # charge: the pike levelled, speed lines behind
        return (['<line x1="10" y1="34" x2="34" y2="34" stroke="#e8e0d0" stroke-width="3" stroke-linecap="round"/>',
                 '<line x1="6" y1="48" x2="28" y2="48" stroke="#e8e0d0" stroke-width="3" stroke-linecap="round"/>',
                 '<line x1="10" y1="62" x2="34" y2="62" stroke="#e8e0d0" stroke-width="3" stroke-linecap="round"/>']
                + g("translate(52 48) rotate(90)", spear(72))
                + ['<path d="M86 40 L92 48 L86 56" fill="none" stroke="#ffd23f" stroke-width="3" '
                   'stroke-linecap="round" stroke-linejoin="round"/>'])
    fail(f"no skill picture for DefenderID {defender}; add one to skill_art")


def item_art(item):
    if item == "RingofCommand":
        return ['<circle cx="48" cy="54" r="22" fill="none" stroke="#b8860b" stroke-width="11"/>',
                '<circle cx="48" cy="54" r="22" fill="none" stroke="#ffd23f" stroke-width="6"/>',
                '<polygon points="48,18 60,28 48,40 36,28" fill="#c0392b" stroke="#6e1a12" stroke-width="2"/>',
                '<polygon points="48,22 54,28 48,30 42,28" fill="#f1948a"/>']
    if item == "Warhammer":
        return g("translate(48 50) rotate(-30)", hammer(70))
    if item == "WarHorn":
        return ['<path d="M18 34 C30 70 62 78 80 60 L70 48 C58 60 40 56 32 28 Z" fill="#e8dcc0" '
                'stroke="#8a7a5a" stroke-width="2" stroke-linejoin="round"/>',
                '<ellipse cx="75" cy="54" rx="7" ry="10" transform="rotate(-45 75 54)" fill="#5b3a1a" '
                'stroke="#8a7a5a" stroke-width="2"/>',
                '<path d="M36 42 L28 48 M48 54 L44 64 M60 58 L60 68" stroke="#c9a45c" stroke-width="5"/>',
                '<circle cx="20" cy="30" r="5" fill="#c9a45c" stroke="#8a7a5a" stroke-width="1.5"/>']
    if item == "Bomb":
        return ['<circle cx="44" cy="56" r="24" fill="#2b2b2e" stroke="#111" stroke-width="2"/>',
                '<circle cx="36" cy="48" r="6" fill="#5b6670" opacity="0.8"/>',
                '<rect x="52" y="26" width="12" height="10" rx="2" transform="rotate(40 58 31)" fill="#6d737a"/>',
                '<path d="M62 28 C66 22 70 22 72 18" fill="none" stroke="#c9a45c" stroke-width="3"/>',
                '<polygon points="74,8 77,15 84,15 78,19 81,26 74,22 68,26 70,19 64,15 71,15" fill="#ffd23f" stroke="#e67e22" stroke-width="1.5"/>']
    if item == "PhilosophersStone":
        return ['<circle cx="48" cy="50" r="30" fill="#ffd23f" opacity="0.25"/>',
                '<path d="M30 54 C26 36 40 24 52 26 C68 28 72 44 66 58 C60 70 36 70 30 54 Z" fill="#b0201a" '
                'stroke="#5e0f0b" stroke-width="2"/>',
                '<path d="M38 44 C42 36 50 34 56 36" fill="none" stroke="#f1948a" stroke-width="4" stroke-linecap="round"/>',
                '<circle cx="74" cy="24" r="3" fill="#ffd23f"/>',
                '<circle cx="22" cy="30" r="2.5" fill="#ffd23f"/>',
                '<circle cx="72" cy="74" r="2.5" fill="#ffd23f"/>',
                '<rect x="38" y="72" width="20" height="8" rx="2" fill="#ffd23f" stroke="#b8860b" stroke-width="1.5"/>']
    if item == "Mines":
        parts = ['<rect x="12" y="62" width="72" height="14" rx="5" fill="#6b4f2e"/>']
        for a in range(0, 181, 36):
            x = 48 + 26 * math.cos(math.radians(180 + a))
            y = 60 + 26 * math.sin(math.radians(180 + a))
            parts.append(f'<line x1="48" y1="60" x2="{x:.1f}" y2="{y:.1f}" stroke="#5b6670" stroke-width="5" stroke-linecap="round"/>')
        parts += ['<path d="M26 62 A22 22 0 0 1 70 62 Z" fill="#4a4f55" stroke="#2b2b2e" stroke-width="2"/>',
                  '<circle cx="48" cy="50" r="5" fill="#c0392b"/>',
                  '<path d="M30 68 L66 68" stroke="#8b6a42" stroke-width="3"/>']
        return parts
    if item == "HolyGrail":
        return ['<path d="M26 20 L70 20 C70 44 60 54 48 56 C36 54 26 44 26 20 Z" fill="#ffd23f" '
                'stroke="#b8860b" stroke-width="2.5" stroke-linejoin="round"/>',
                '<rect x="44" y="55" width="8" height="14" fill="#d9a520"/>',
                '<path d="M32 80 C34 70 62 70 64 80 Z" fill="#ffd23f" stroke="#b8860b" stroke-width="2.5"/>',
                '<circle cx="48" cy="36" r="5" fill="#2f5f9e"/>',
                '<path d="M31 25 C32 36 36 44 42 48" fill="none" stroke="#fff4c0" stroke-width="3" stroke-linecap="round"/>']
    if item == "Jabena":  # a round clay coffee pot with a long neck, spout and steam
        return ['<path d="M40 14 C36 22 44 24 40 32 M54 12 C50 20 58 22 54 30" fill="none" stroke="#e8e0d0" '
                'stroke-width="2.5" stroke-linecap="round" opacity="0.8"/>',
                '<path d="M60 58 C70 52 76 44 82 36" fill="none" stroke="#3b2314" stroke-width="6" stroke-linecap="round"/>',
                '<path d="M38 40 C28 48 40 52 36 60" fill="none" stroke="#3b2314" stroke-width="5" stroke-linecap="round"/>',
                '<rect x="42" y="32" width="12" height="22" rx="4" fill="#5a3420" stroke="#3b2314" stroke-width="2"/>',
                '<circle cx="48" cy="66" r="18" fill="#5a3420" stroke="#3b2314" stroke-width="2"/>',
                '<path d="M34 64 C40 60 56 60 62 64" fill="none" stroke="#c9a45c" stroke-width="3"/>',
                '<rect x="40" y="30" width="16" height="5" rx="2" fill="#c9a45c"/>']
    if item == "LuckyGem":
        return ['<polygon points="30,34 40,22 56,22 66,34 48,76" fill="#27ae60" stroke="#145a32" stroke-width="2.5" stroke-linejoin="round"/>',
                '<polygon points="30,34 66,34 48,76" fill="#1e8449"/>',
                '<polyline points="40,22 44,34 48,22 52,34 56,22" fill="none" stroke="#a9dfbf" stroke-width="2"/>',
                '<line x1="44" y1="34" x2="48" y2="76" stroke="#a9dfbf" stroke-width="1.5"/>',
                '<line x1="52" y1="34" x2="48" y2="76" stroke="#145a32" stroke-width="1.5"/>',
                '<polygon points="74,16 77,24 85,27 77,30 74,38 71,30 63,27 71,24" fill="#fff4c0"/>']
    fail(f"no item picture for ItemID {item}; add one to item_art")


def class_icon(defender, level):
    return svg(96, 96, frame_circle(level) + class_art(defender) + pips(level))


def skill_icon(defender, level):
    art = skill_art(defender)
    if level == 0:  # not learned yet
        art = ['<g opacity="0.45">'] + ["  " + p for p in art] + ["</g>"]
    return svg(96, 96, frame_hexagon(level) + art + pips(level))


def item_icon(item, level):
    return svg(96, 96, frame_square(level) + item_art(item) + pips(level))


# --- commander emblems (flags and portrait badges), drawn in [-20, 20] ----------------------

def emblem_parts(kind, fg, bg):
    if kind == "shield":
        return [f'<circle r="17" fill="{fg}"/>', f'<circle r="12" fill="none" stroke="{bg}" stroke-width="2.5"/>',
                f'<circle r="5" fill="{bg}"/>']
    if kind == "sword":
        return [f'<polygon points="-3,8 -3,-14 0,-20 3,-14 3,8" fill="{fg}"/>',
                f'<rect x="-10" y="7" width="20" height="4" rx="1.5" fill="{fg}"/>',
                f'<rect x="-2" y="11" width="4" height="6" fill="{fg}"/>', f'<circle cy="19" r="2.5" fill="{fg}"/>']
    if kind == "chevrons":
        return [f'<polyline points="-16,-14 -2,0 -16,14" fill="none" stroke="{fg}" stroke-width="6" stroke-linejoin="round" stroke-linecap="round"/>',
                f'<polyline points="2,-14 16,0 2,14" fill="none" stroke="{fg}" stroke-width="6" stroke-linejoin="round" stroke-linecap="round"/>']
    if kind == "leaf":
        return [f'<path d="M0 -19 C14 -10 14 8 0 14 C-14 8 -14 -10 0 -19 Z" fill="{fg}"/>',
                f'<line x1="0" y1="-12" x2="0" y2="20" stroke="{bg}" stroke-width="2.5" stroke-linecap="round"/>',
                f'<path d="M0 -2 L7 -8 M0 6 L-7 0" stroke="{bg}" stroke-width="2"/>']
    if kind == "sun":
        rays = "".join(f'<line x1="{13 * math.cos(math.radians(a)):.1f}" y1="{6 - 13 * math.sin(math.radians(a)):.1f}" '
                       f'x2="{20 * math.cos(math.radians(a)):.1f}" y2="{6 - 20 * math.sin(math.radians(a)):.1f}" '
                       f'stroke="{fg}" stroke-width="3.5" stroke-linecap="round"/>' for a in range(10, 180, 32))
        return [f'<path d="M-10 6 A10 10 0 0 1 10 6 Z" fill="{fg}"/>', rays,
                f'<line x1="-20" y1="10" x2="20" y2="10" stroke="{fg}" stroke-width="3.5" stroke-linecap="round"/>']
    if kind == "shieldwall":
        spots = ((-10, -6), (10, -6), (0, 7))
        return [f'<circle cx="{x}" cy="{y}" r="11" fill="{fg}" stroke="{bg}" stroke-width="2.5"/>' for x, y in spots] + \
               [f'<circle cx="{x}" cy="{y}" r="3.5" fill="{bg}"/>' for x, y in spots]
    if kind == "eye":
        return [f'<path d="M-19 0 C-8 -13 8 -13 19 0 C8 13 -8 13 -19 0 Z" fill="{fg}"/>',
                f'<circle r="6.5" fill="{bg}"/>', f'<circle cx="-2" cy="-2" r="2" fill="{fg}"/>']
    if kind == "axes":
        one = (f'<line x1="0" y1="20" x2="0" y2="-18" stroke="{fg}" stroke-width="4" stroke-linecap="round"/>'
               f'<path d="M0 -18 L-9 -21 C-16 -14 -16 -4 -9 2 L0 -8 Z" fill="{fg}" stroke="{bg}" stroke-width="1.5"/>')
        return [f'<g transform="rotate(-32)">{one}</g>', f'<g transform="scale(-1 1) rotate(-32)">{one}</g>']
    if kind == "gem":
        return [f'<polygon points="-16,-5 -8,-15 8,-15 16,-5 0,18" fill="{fg}"/>',
                f'<polyline points="-16,-5 16,-5" stroke="{bg}" stroke-width="2"/>',
                f'<polyline points="-8,-15 -4,-5 0,18 4,-5 8,-15" fill="none" stroke="{bg}" stroke-width="1.8"/>']
    if kind == "coin":
        stack = [f'<ellipse cx="-6" cy="{y}" rx="12" ry="4.5" fill="{fg}" stroke="{bg}" stroke-width="2"/>'
                 for y in (16, 10, 4, -2)]
        return stack + [f'<circle cx="8" cy="-4" r="11" fill="{fg}" stroke="{bg}" stroke-width="2"/>',
                        f'<circle cx="8" cy="-4" r="6" fill="none" stroke="{bg}" stroke-width="2"/>']
    if kind == "bolt":
        return [f'<polygon points="4,-20 -12,3 -1,3 -5,20 12,-4 1,-4" fill="{fg}" stroke-linejoin="round"/>']
    if kind == "anvil":
        return [f'<path d="M-18 -10 L12 -10 C16 -10 19 -7 20 -4 L8 -2 L6 6 L12 14 L-12 14 L-6 6 L-8 -2 L-18 -4 Z" fill="{fg}" stroke-linejoin="round"/>']
    if kind == "owl":
        return [f'<path d="M-14 -16 L-8 -9 L8 -9 L14 -16 L14 6 C14 16 -14 16 -14 6 Z" fill="{fg}"/>',
                f'<circle cx="-6" cy="-2" r="5" fill="{bg}"/>', f'<circle cx="6" cy="-2" r="5" fill="{bg}"/>',
                f'<circle cx="-6" cy="-2" r="2" fill="{fg}"/>', f'<circle cx="6" cy="-2" r="2" fill="{fg}"/>',
                f'<polygon points="-2.5,4 2.5,4 0,9" fill="{bg}"/>']
    if kind == "hammer":
        return [f'<rect x="-15" y="-18" width="30" height="12" rx="2" fill="{fg}"/>',
                f'<rect x="-2.5" y="-8" width="5" height="27" rx="2" fill="{fg}"/>']
    if kind == "hand":
        return [f'<rect x="-11" y="-4" width="22" height="20" rx="7" fill="{fg}"/>'] + \
               [f'<rect x="{x - 2.5:g}" y="{top}" width="5" height="{8 - top}" rx="2.5" fill="{fg}"/>'
                for x, top in ((-8, -14), (-2.7, -19), (2.7, -18), (8, -13))] + \
               [f'<rect x="8" y="0" width="5" height="14" rx="2.5" transform="rotate(-40 10 8)" fill="{fg}"/>']
    if kind == "hawk":
        return [f'<path d="M0 -6 C-6 -14 -14 -14 -20 -10 C-14 -6 -10 0 -4 4 L-4 14 L0 18 L4 14 L4 4 '
                f'C10 0 14 -6 20 -10 C14 -14 6 -14 0 -6 Z" fill="{fg}"/>',
                f'<circle cx="0" cy="-9" r="4" fill="{fg}"/>', f'<polygon points="0,-6 -2,-3 2,-3" fill="{bg}"/>']
    fail(f"unknown emblem {kind}")


def emblem(kind, cx, cy, size, fg, bg):
    return g(f"translate({cx:g} {cy:g}) scale({size / 40:g})", emblem_parts(kind, fg, bg))


def emblem_ink(rgb):
    return NAVY if luminance(rgb) > 0.55 else CREAM


def flag_body(rgb, kind):
    c, edge = hexc(rgb), hexc(shade(rgb, 0.55))
    return ['<polygon points="18,14 88,14 88,100 53,82 18,100" fill="' + c + '" stroke="' + edge +
            '" stroke-width="4" stroke-linejoin="round"/>',
            '<rect x="18" y="14" width="70" height="9" fill="' + edge + '"/>'] + \
        emblem(kind, 53, 52, 44, emblem_ink(rgb), c)


def flag(rgb, kind, w, h):
    body = ['<line x1="13" y1="10" x2="13" y2="124" stroke="#8b5a2b" stroke-width="6" stroke-linecap="round"/>',
            '<line x1="9" y1="14" x2="88" y2="14" stroke="#5b3a1a" stroke-width="4" stroke-linecap="round"/>',
            '<circle cx="13" cy="7" r="6" fill="#ffd23f" stroke="#b8860b" stroke-width="2"/>']
    return svg(w, h, body + flag_body(rgb, kind), "0 0 96 128")


def flag_nano(rgb, kind):
    c, edge = hexc(rgb), hexc(shade(rgb, 0.55))
    body = ['<polygon points="8,3 56,3 56,61 32,48 8,61" fill="' + c + '" stroke="' + edge +
            '" stroke-width="5" stroke-linejoin="round"/>'] + emblem(kind, 32, 28, 38, emblem_ink(rgb), c)
    return svg(32, 32, body, "0 0 64 64")


# --- commander portraits --------------------------------------------------------------------

SKIN = {"fair": "#f5d5b8", "light": "#f1c9a5", "tan": "#e0ac84", "olive": "#c68a5e", "brown": "#a8734d"}
HAIR = {"blond": "#e8c770", "gold": "#d9a520", "brown": "#7a4a24", "dark": "#4a2e1a", "black": "#222026",
        "red": "#c0502a", "auburn": "#8e3b1f", "white": "#ecece6", "grey": "#a8a8a2", "silver": "#c4d0dc",
        "ginger": "#d2691e"}

# One line per commander: face shape, skin, hair, hair style, beard, headgear, flag emblem.
# Every commander the game declares needs one (the tool stops otherwise).
COMMANDERS = {
    "CommanderBasic0": ("square", "light", "brown", "short", "short", "cap", "shield"),
    "CommanderBasic1": ("oval", "fair", "blond", "braids", "none", "headband", "sword"),
    "CommanderBasic2": ("round", "light", "red", "bob", "none", "none", "chevrons"),
    "Commander0": ("long", "tan", "white", "bald", "long", "none", "leaf"),
    "Commander1": ("oval", "light", "gold", "long", "none", "circlet", "sun"),
    "Commander2": ("square", "tan", "dark", "short", "braided", "nasal", "shieldwall"),
    "Commander3": ("oval", "olive", "black", "long", "none", "hood", "eye"),
    "Commander4": ("long", "fair", "blond", "short", "moustache", "headband", "axes"),
    "Commander5": ("round", "tan", "auburn", "bun", "none", "cap", "gem"),
    "Commander6": ("round", "light", "ginger", "bald", "forked", "none", "coin"),
    "Commander7": ("oval", "fair", "silver", "long", "none", "hood", "bolt"),
    "Commander8": ("square", "light", "grey", "short", "long", "iron", "anvil"),
    "Commander9": ("long", "light", "white", "bun", "none", "circlet", "owl"),
    "Commander10": ("square", "brown", "black", "short", "short", "none", "hammer"),
    "Commander11": ("oval", "tan", "dark", "braids", "none", "headband", "hand"),
    "Commander12": ("long", "olive", "brown", "long", "short", "hood", "hawk"),
}

HEAD = {"oval": (19, 24), "round": (22, 22), "square": (21, 24), "long": (18, 26)}


def portrait(rgb, traits):
    face, skin_name, hair_name, hair_style, beard, headgear, kind = traits
    skin, hair = SKIN[skin_name], HAIR[hair_name]
    skin_dark = hexc(shade(parse_hex(skin), 0.78))
    hair_dark = hexc(shade(parse_hex(hair), 0.7))
    c, dark, light = hexc(rgb), hexc(shade(rgb, 0.45)), hexc(shade(rgb, 1.45))
    rx, ry = HEAD[face]
    cx, cy = 64, 58
    top, chin = cy - ry, cy + ry
    p = [f'<rect x="2" y="2" width="124" height="124" rx="20" fill="{dark}"/>',
         f'<circle cx="64" cy="60" r="50" fill="{light}" opacity="0.35"/>',
         f'<rect x="2" y="2" width="124" height="124" rx="20" fill="none" stroke="{c}" stroke-width="5"/>']
    # hair that falls behind the head and shoulders
    if hair_style == "long":
        p.append(f'<path d="M{cx - rx - 4} {cy - 4} C{cx - rx - 8} {cy + 30} {cx - rx - 2} {cy + 40} {cx - rx + 6} {cy + 44} '
                 f'L{cx + rx - 6} {cy + 44} C{cx + rx + 2} {cy + 40} {cx + rx + 8} {cy + 30} {cx + rx + 4} {cy - 4} Z" fill="{hair}"/>')
    if hair_style == "bun":
        p.append(f'<circle cx="{cx}" cy="{top - 6}" r="10" fill="{hair}" stroke="{hair_dark}" stroke-width="2"/>')
    if headgear == "hood":
        hood = hexc(shade(rgb, 0.7))
        p.append(f'<path d="M{cx - rx - 12} {cy + 40} C{cx - rx - 14} {cy - 10} {cx - rx} {top - 14} {cx} {top - 14} '
                 f'C{cx + rx} {top - 14} {cx + rx + 14} {cy - 10} {cx + rx + 12} {cy + 40} Z" fill="{hood}"/>')
    # shoulders and tunic in the commander's colour
    p += [f'<path d="M14 126 C16 100 34 90 52 88 L76 88 C94 90 112 100 114 126 Z" fill="{c}" stroke="{dark}" stroke-width="3"/>',
          f'<path d="M50 88 L64 104 L78 88" fill="none" stroke="{dark}" stroke-width="4"/>',
          f'<rect x="{cx - 7}" y="{chin - 8}" width="14" height="{96 - chin}" fill="{skin_dark}"/>']
    # ears and head
    p += [f'<ellipse cx="{cx - rx}" cy="{cy + 2}" rx="4" ry="6" fill="{skin_dark}"/>',
          f'<ellipse cx="{cx + rx}" cy="{cy + 2}" rx="4" ry="6" fill="{skin_dark}"/>']
    if face == "square":
        p.append(f'<rect x="{cx - rx}" y="{top}" width="{2 * rx}" height="{2 * ry}" rx="{rx * 0.6:.0f}" fill="{skin}"/>')
    else:
        p.append(f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="{skin}"/>')
    # hair on the head
    if hair_style in ("short", "long", "braids", "bun", "bob"):
        p.append(f'<path d="M{cx - rx - 1} {cy - 2} C{cx - rx - 2} {top - 8} {cx + rx + 2} {top - 8} {cx + rx + 1} {cy - 2} '
                 f'C{cx + rx - 6} {top + 4} {cx - rx + 6} {top + 4} {cx - rx - 1} {cy - 2} Z" fill="{hair}"/>')
    if hair_style == "bob":
        p += [f'<path d="M{cx - rx - 2} {cy - 6} C{cx - rx - 6} {cy + 10} {cx - rx - 2} {cy + 16} {cx - rx + 4} {cy + 14} L{cx - rx + 3} {cy - 4} Z" fill="{hair}"/>',
              f'<path d="M{cx + rx + 2} {cy - 6} C{cx + rx + 6} {cy + 10} {cx + rx + 2} {cy + 16} {cx + rx - 4} {cy + 14} L{cx + rx - 3} {cy - 4} Z" fill="{hair}"/>']
        for fx, fy in ((-9, 6), (-6, 9), (9, 6), (6, 9)):  # freckles
            p.append(f'<circle cx="{cx + fx}" cy="{cy + fy}" r="1.2" fill="{skin_dark}"/>')
    if hair_style == "braids":
        for side in (-1, 1):
            x = cx + side * (rx + 3)
            p.append(f'<path d="M{x} {cy - 4} L{x} {cy + 34}" stroke="{hair}" stroke-width="8" stroke-linecap="round"/>')
            for k in range(4):
                y = cy + 2 + k * 8
                p.append(f'<line x1="{x - 4}" y1="{y}" x2="{x + 4}" y2="{y + 4}" stroke="{hair_dark}" stroke-width="2"/>')
            p.append(f'<rect x="{x - 4}" y="{cy + 32}" width="8" height="4" fill="{GOLD}"/>')
    if hair_style == "bald":
        p += [f'<path d="M{cx - rx - 1} {cy + 4} C{cx - rx - 2} {cy - 8} {cx - rx + 2} {cy - 12} {cx - rx + 5} {cy - 12} L{cx - rx + 5} {cy + 4} Z" fill="{hair}"/>',
              f'<path d="M{cx + rx + 1} {cy + 4} C{cx + rx + 2} {cy - 8} {cx + rx - 2} {cy - 12} {cx + rx - 5} {cy - 12} L{cx + rx - 5} {cy + 4} Z" fill="{hair}"/>',
              f'<ellipse cx="{cx - 6}" cy="{top + 7}" rx="6" ry="3" fill="#ffffff" opacity="0.35"/>']
    # eyes, brows, nose, mouth
    ey = cy - 1
    brow = hair_dark if hair_name not in ("white", "grey", "silver") else "#8a8a86"
    p += [f'<ellipse cx="{cx - 8}" cy="{ey}" rx="3" ry="3.5" fill="#ffffff"/>',
          f'<ellipse cx="{cx + 8}" cy="{ey}" rx="3" ry="3.5" fill="#ffffff"/>',
          f'<circle cx="{cx - 8}" cy="{ey + 0.5}" r="2" fill="#2b2b2e"/>',
          f'<circle cx="{cx + 8}" cy="{ey + 0.5}" r="2" fill="#2b2b2e"/>',
          f'<line x1="{cx - 13}" y1="{ey - 7}" x2="{cx - 4}" y2="{ey - 6}" stroke="{brow}" stroke-width="3" stroke-linecap="round"/>',
          f'<line x1="{cx + 4}" y1="{ey - 6}" x2="{cx + 13}" y2="{ey - 7}" stroke="{brow}" stroke-width="3" stroke-linecap="round"/>',
          f'<path d="M{cx} {ey + 2} L{cx - 3} {ey + 10} L{cx + 2} {ey + 11}" fill="none" stroke="{skin_dark}" stroke-width="2" stroke-linejoin="round"/>']
    if hair_name == "white" and beard == "none":  # the wise woman's lines
        p += [f'<path d="M{cx - 15} {ey + 3} l3 2 M{cx + 15} {ey + 3} l-3 2" stroke="{skin_dark}" stroke-width="1.5"/>']
    if beard in ("none", "moustache"):
        p.append(f'<path d="M{cx - 6} {ey + 16} C{cx - 2} {ey + 19} {cx + 2} {ey + 19} {cx + 6} {ey + 16}" fill="none" '
                 f'stroke="#8e3b2f" stroke-width="2.5" stroke-linecap="round"/>')
    if beard == "moustache":
        p.append(f'<path d="M{cx - 11} {ey + 16} C{cx - 6} {ey + 10} {cx + 6} {ey + 10} {cx + 11} {ey + 16} '
                 f'C{cx + 6} {ey + 13} {cx - 6} {ey + 13} {cx - 11} {ey + 16} Z" fill="{hair}"/>')
    if beard in ("short", "long", "forked", "braided"):
        length = {"short": 8, "long": 26, "forked": 22, "braided": 18}[beard]
        by = chin + length
        if beard == "forked":
            shape = (f'M{cx - rx} {cy + 2} C{cx - rx} {cy + 20} {cx - 12} {by} {cx - 6} {by} L{cx} {chin + 6} '
                     f'L{cx + 6} {by} C{cx + 12} {by} {cx + rx} {cy + 20} {cx + rx} {cy + 2} '
                     f'C{cx + rx - 4} {cy + 14} {cx - rx + 4} {cy + 14} {cx - rx} {cy + 2} Z')
        else:
            shape = (f'M{cx - rx} {cy + 2} C{cx - rx} {by - 4} {cx - 8} {by} {cx} {by} C{cx + 8} {by} {cx + rx} {by - 4} {cx + rx} {cy + 2} '
                     f'C{cx + rx - 4} {cy + 14} {cx - rx + 4} {cy + 14} {cx - rx} {cy + 2} Z')
        p.append(f'<path d="{shape}" fill="{hair}" stroke="{hair_dark}" stroke-width="1.5"/>')
        p.append(f'<path d="M{cx - 6} {ey + 16} C{cx - 2} {ey + 18} {cx + 2} {ey + 18} {cx + 6} {ey + 16}" fill="none" '
                 f'stroke="{hair_dark}" stroke-width="2.5" stroke-linecap="round"/>')
        if beard == "braided":
            p += [f'<rect x="{cx - 3}" y="{by - 8}" width="6" height="4" fill="{GOLD}"/>',
                  f'<line x1="{cx}" y1="{by - 4}" x2="{cx}" y2="{by + 6}" stroke="{hair}" stroke-width="5" stroke-linecap="round"/>']
    # headgear
    if headgear == "cap":
        p += [f'<path d="M{cx - rx - 2} {cy - 6} C{cx - rx - 2} {top - 12} {cx + rx + 2} {top - 12} {cx + rx + 2} {cy - 6} Z" fill="#7a5230" stroke="{WOOD_DARK}" stroke-width="2"/>',
              f'<rect x="{cx - rx - 3}" y="{cy - 10}" width="{2 * rx + 6}" height="6" rx="3" fill="#5b3a1a"/>']
    elif headgear == "headband":
        p.append(f'<rect x="{cx - rx - 1}" y="{cy - 15}" width="{2 * rx + 2}" height="5" rx="2" fill="{c}" stroke="{dark}" stroke-width="1.5"/>')
    elif headgear == "circlet":
        p += [f'<path d="M{cx - rx} {cy - 13} C{cx - 8} {cy - 17} {cx + 8} {cy - 17} {cx + rx} {cy - 13}" fill="none" stroke="#ffd23f" stroke-width="3"/>',
              f'<circle cx="{cx}" cy="{cy - 16}" r="3" fill="{c}" stroke="#ffd23f" stroke-width="1.5"/>']
    elif headgear in ("nasal", "iron"):
        metal = "#9aa3ad" if headgear == "nasal" else "#5f666e"
        p += [f'<path d="M{cx - rx - 3} {cy - 6} C{cx - rx - 3} {top - 16} {cx + rx + 3} {top - 16} {cx + rx + 3} {cy - 6} Z" fill="{metal}" stroke="#3a3f45" stroke-width="2"/>',
              f'<rect x="{cx - rx - 4}" y="{cy - 11}" width="{2 * rx + 8}" height="6" rx="2" fill="#4a4f55"/>',
              f'<rect x="{cx - 2.5}" y="{cy - 8}" width="5" height="14" rx="1.5" fill="{metal}" stroke="#3a3f45" stroke-width="1"/>',
              f'<line x1="{cx}" y1="{top - 10}" x2="{cx}" y2="{cy - 12}" stroke="#3a3f45" stroke-width="2"/>']
        if headgear == "iron":  # cheek guards
            p += [f'<path d="M{cx - rx - 4} {cy - 6} L{cx - rx + 6} {cy - 6} L{cx - rx + 4} {cy + 12} L{cx - rx - 2} {cy + 8} Z" fill="{metal}" stroke="#3a3f45" stroke-width="1.5"/>',
                  f'<path d="M{cx + rx + 4} {cy - 6} L{cx + rx - 6} {cy - 6} L{cx + rx - 4} {cy + 12} L{cx + rx + 2} {cy + 8} Z" fill="{metal}" stroke="#3a3f45" stroke-width="1.5"/>']
    elif headgear == "hood":
        hood = hexc(shade(rgb, 0.7))
        p.append(f'<path d="M{cx - rx - 6} {cy + 6} C{cx - rx - 6} {top - 12} {cx + rx + 6} {top - 12} {cx + rx + 6} {cy + 6} '
                 f'C{cx + rx + 2} {top - 2} {cx - rx - 2} {top - 2} {cx - rx - 6} {cy + 6} Z" fill="{hood}" stroke="{dark}" stroke-width="2"/>')
    # the commander's emblem, as on the flag
    p += [f'<circle cx="104" cy="104" r="17" fill="{c}" stroke="{dark}" stroke-width="3"/>']
    p += emblem(kind, 104, 104, 26, emblem_ink(rgb), c)
    return svg(128, 128, p)


# --- attackers ------------------------------------------------------------------------------

def raider_bust(width, head, weapons_behind, weapons_front=()):
    """A raider from the chest up; width scales the body (brutes are wider)."""
    skin, skin_dark = "#c9a184", "#9c7a60"
    p = ['<clipPath id="badge"><circle cx="48" cy="48" r="40"/></clipPath>',
         '<circle cx="48" cy="48" r="45" fill="#2a2a2e"/>',
         f'<circle cx="48" cy="48" r="42" fill="{RAIDER_BG}" stroke="{IRON}" stroke-width="5"/>']
    p += weapons_behind
    p += ['<g clip-path="url(#badge)">']
    w = 30 * width
    p += [f'<path d="M{48 - w:.1f} 92 C{48 - w:.1f} 74 {48 - w * 0.6:.1f} 66 48 66 C{48 + w * 0.6:.1f} 66 {48 + w:.1f} 74 {48 + w:.1f} 92 Z" '
          f'fill="{RAIDER_RED}" stroke="#3a0d0d" stroke-width="2"/>',
          f'<path d="M{48 - w * 0.7:.1f} 76 L{48 + w * 0.7:.1f} 84" stroke="{CHARCOAL}" stroke-width="5"/>']
    hr = 15 * (1 + (width - 1) * 0.5)
    p += [f'<ellipse cx="48" cy="50" rx="{hr:.1f}" ry="17" fill="{skin}"/>',
          '<path d="M39 47 L45 49 M57 47 L51 49" stroke="#2b2b2e" stroke-width="2.5" stroke-linecap="round"/>',
          '<circle cx="42" cy="52" r="1.8" fill="#2b2b2e"/><circle cx="54" cy="52" r="1.8" fill="#2b2b2e"/>']
    p += head(hr, skin_dark)
    p += ['</g>']
    p += list(weapons_front)
    return svg(96, 96, p)


def beard(hr, colour="#3b2a1e", length=16):
    return [f'<path d="M{48 - hr:.1f} 52 C{48 - hr:.1f} {66 + length / 3:.1f} 42 {60 + length:.1f} 48 {60 + length:.1f} '
            f'C54 {60 + length:.1f} {48 + hr:.1f} {66 + length / 3:.1f} {48 + hr:.1f} 52 C{48 + hr - 4:.1f} 62 {52 - hr:.1f} 62 {48 - hr:.1f} 52 Z" fill="{colour}"/>']


def torch(length=54):
    half = length / 2
    return [f'<rect x="-3" y="{-half + 12:g}" width="6" height="{length - 12:g}" rx="2" fill="#6b4a2a" stroke="#3b2314" stroke-width="1.5"/>',
            f'<rect x="-5" y="{-half + 10:g}" width="10" height="7" rx="2" fill="#4a3a2a"/>',
            f'<path d="M0 {-half - 10:g} C10 {-half:g} 8 {-half + 10:g} 0 {-half + 12:g} C-8 {-half + 10:g} -10 {-half:g} 0 {-half - 10:g} Z" fill="#e67e22"/>',
            f'<path d="M0 {-half - 2:g} C5 {-half + 4:g} 4 {-half + 9:g} 0 {-half + 11:g} C-4 {-half + 9:g} -5 {-half + 4:g} 0 {-half - 2:g} Z" fill="#ffd23f"/>']


def shaggy(hr, _):
    return [f'<path d="M{48 - hr - 1:.1f} 52 C{48 - hr - 3:.1f} 30 {48 + hr + 3:.1f} 30 {48 + hr + 1:.1f} 52 L{48 + hr - 3:.1f} 42 '
            f'L{48 + hr - 7:.1f} 45 L{48 + 4:.1f} 40 L48 44 L{48 - 5:.1f} 40 L{48 - hr + 6:.1f} 45 L{48 - hr + 3:.1f} 42 Z" fill="#4a2e1a"/>'] \
        + beard(hr, "#4a2e1a", 6)


def hood(hr, _):
    return [f'<path d="M{48 - hr - 6:.1f} 70 C{48 - hr - 8:.1f} 36 {48 - hr:.1f} 26 48 26 C{48 + hr:.1f} 26 {48 + hr + 8:.1f} 36 {48 + hr + 6:.1f} 70 '
            f'L{48 + hr - 2:.1f} 66 C{48 + hr:.1f} 40 {48 - hr:.1f} 40 {48 - hr + 2:.1f} 66 Z" fill="{CHARCOAL}"/>']


def nasal_helm(hr, _):
    return [f'<path d="M{48 - hr - 2:.1f} 46 C{48 - hr - 2:.1f} 26 {48 + hr + 2:.1f} 26 {48 + hr + 2:.1f} 46 Z" fill="{IRON}" stroke="#2b2b2e" stroke-width="2"/>',
            '<rect x="45.5" y="44" width="5" height="12" fill="#6d737a" stroke="#2b2b2e" stroke-width="1"/>'] + beard(hr, "#3b2a1e", 8)


def full_helm(hr, _):
    return [f'<path d="M{48 - hr - 3:.1f} 64 L{48 - hr - 3:.1f} 44 C{48 - hr - 3:.1f} 24 {48 + hr + 3:.1f} 24 {48 + hr + 3:.1f} 44 L{48 + hr + 3:.1f} 64 '
            f'C56 68 40 68 {48 - hr - 3:.1f} 64 Z" fill="#50565d" stroke="#1e1e22" stroke-width="2"/>',
            '<path d="M36 48 L46 50 M50 50 L60 48" stroke="#111" stroke-width="4" stroke-linecap="round"/>',
            '<rect x="46" y="36" width="4" height="26" fill="#3a3f45"/>',
            f'<path d="M{48 - hr:.1f} 32 L48 26 L{48 + hr:.1f} 32" fill="none" stroke="#8a1f1f" stroke-width="3"/>']


def bald_brute(hr, skin_dark):
    return [f'<path d="M{48 - hr + 4:.1f} 40 C{48 - hr + 8:.1f} 34 {48 + hr - 8:.1f} 34 {48 + hr - 4:.1f} 40" fill="none" stroke="{skin_dark}" stroke-width="2"/>',
            '<path d="M36 44 L45 48 M60 44 L51 48" stroke="#2b2b2e" stroke-width="4" stroke-linecap="round"/>'] + beard(hr, "#5a1a0f", 20)


def headband(hr, _):
    return [f'<path d="M{48 - hr:.1f} 46 C{48 - hr:.1f} 30 {48 + hr:.1f} 30 {48 + hr:.1f} 46 C{48 + hr - 6:.1f} 38 {48 - hr + 6:.1f} 38 {48 - hr:.1f} 46 Z" fill="#2b2b2e"/>',
            f'<rect x="{48 - hr:.1f}" y="40" width="{2 * hr:.1f}" height="5" fill="#8a1f1f"/>',
            '<path d="M62 42 L72 38 L70 46 Z" fill="#8a1f1f"/>'] + beard(hr, "#2b2b2e", 10)



def attacker_icon(kind):
    if kind == "Militia":
        return raider_bust(0.9, shaggy, g("translate(70 48) rotate(16)", torch(52)))
    if kind == "Infantry":
        return raider_bust(1.0, nasal_helm, g("translate(72 40) rotate(25)", axe(54, DARK_STEEL)),
                           g("translate(28 72)", round_shield(16, "#5a1a1a", "#3a3f45")))
    if kind == "Archer":
        return raider_bust(0.85, hood, g("translate(70 48) rotate(-10)", bow(66, "#a0703a", arrow=False))
                           + ['<line x1="18" y1="24" x2="30" y2="64" stroke="#5b3a1a" stroke-width="6"/>',
                              '<path d="M16 22 L20 18 L24 24" fill="none" stroke="#c9c0b0" stroke-width="2"/>'])
    if kind == "Huscarl":
        return raider_bust(1.1, full_helm, g("translate(72 44) rotate(18)", axe(76, DARK_STEEL)),
                           g("translate(26 70)", round_shield(22, "#3a3f45", "#8a1f1f")))
    if kind == "Brute":
        return raider_bust(1.35, bald_brute, g("translate(74 42) rotate(28)", club(60, "#8b5a2b", spikes=True)))
    if kind == "BruteArcher":
        return raider_bust(1.35, bald_brute, g("translate(72 48) rotate(-8)", bow(74, "#b07a40", arrow=False))
                           + ['<line x1="20" y1="22" x2="32" y2="62" stroke="#5b3a1a" stroke-width="7"/>',
                              '<path d="M17 20 L21 15 L26 21" fill="none" stroke="#c9c0b0" stroke-width="2"/>'])
    if kind == "DualWielder":
        return raider_bust(1.0, headband, g("translate(30 40) rotate(-35)", sword(56, DARK_STEEL))
                           + g("translate(66 40) rotate(35)", sword(56, DARK_STEEL)))
    fail(f"no attacker picture for AttackerID {kind}; add one to attacker_icon")


def attacker_unknown():
    return svg(96, 96, ['<circle cx="48" cy="48" r="45" fill="#2a2a2e"/>',
                        f'<circle cx="48" cy="48" r="40" fill="#2f2f35" stroke="{IRON}" stroke-width="5"/>',
                        '<path d="M20 92 C20 74 30 66 48 66 C66 66 76 74 76 92 Z" fill="#1b1b1f"/>',
                        '<ellipse cx="48" cy="48" rx="16" ry="18" fill="#1b1b1f"/>',
                        '<path d="M41 42 C41 34 55 34 55 42 C55 48 48 48 48 55" fill="none" stroke="#e8e0d0" '
                        'stroke-width="5" stroke-linecap="round"/>',
                        '<circle cx="48" cy="62" r="3" fill="#e8e0d0"/>'])


# --- island map pictures ---------------------------------------------------------------------

LAND_COLOURS = {"b": "#e8d49a", "0": "#8cc56a", "1": "#78b257", "2": "#659e47", "3": "#56883c"}
ROCK = "#8a8f86"


def land_colour(ch):
    return LAND_COLOURS.get(ch, "#4d7a36" if ch.isdigit() else None)


def level_of(ch):
    if ch == "b":
        return -1
    return int(ch) if ch.isdigit() else None


def island_picture(island, path, on):
    rows = island.get("map")
    if not isinstance(rows, list) or not rows or not all(isinstance(r, str) and r for r in rows):
        fail(f"{path}: map: needs a list of text rows")
    cols = max(len(r) for r in rows)
    grid = [r.ljust(cols, "~") for r in rows]
    cell = (MAP_WIDTH - 2 * MAP_PAD) / cols
    width = MAP_WIDTH
    height = round(2 * MAP_PAD + cell * len(grid))
    col = (lambda c: c) if on else grey

    def rect(c, r):
        return MAP_PAD + c * cell, MAP_PAD + r * cell

    def land(c, r):
        return 0 <= r < len(grid) and 0 <= c < cols and grid[r][c] != "~"

    p = []
    shallow, foam = col("#7fc4d8"), col("#bfe6ef")
    for r, row in enumerate(grid):  # shallow water around the coast
        for c, ch in enumerate(row):
            if ch != "~":
                x, y = rect(c, r)
                p.append(f'<rect x="{x - 5:.1f}" y="{y - 5:.1f}" width="{cell + 10:.1f}" height="{cell + 10:.1f}" '
                         f'rx="{cell / 2:.1f}" fill="{shallow}" opacity="0.8"/>')
    for r, row in enumerate(grid):
        for c, ch in enumerate(row):
            if ch != "~":
                x, y = rect(c, r)
                p.append(f'<rect x="{x - 2:.1f}" y="{y - 2:.1f}" width="{cell + 4:.1f}" height="{cell + 4:.1f}" '
                         f'rx="{cell / 3:.1f}" fill="{foam}"/>')
    for r, row in enumerate(grid):
        for c, ch in enumerate(row):
            colour = land_colour(ch)
            if ch == "~":
                continue
            if colour is None:
                fail(f"{path}: map row {r}: unknown cell \"{ch}\"")
            x, y = rect(c, r)
            p.append(f'<rect x="{x:.1f}" y="{y:.1f}" width="{cell + 0.6:.1f}" height="{cell + 0.6:.1f}" fill="{col(colour)}"/>')
    for r, row in enumerate(grid):  # cliff faces where the cell to the south is lower
        for c, ch in enumerate(row):
            lv = level_of(ch)
            if lv is None or lv < 0:
                continue
            below = grid[r + 1][c] if r + 1 < len(grid) else "~"
            lb = level_of(below)
            if lb is not None and lb < lv:
                x, y = rect(c, r)
                p.append(f'<rect x="{x:.1f}" y="{y + cell * 0.78:.1f}" width="{cell + 0.6:.1f}" height="{cell * 0.22:.1f}" fill="{col(ROCK)}"/>')
            right = grid[r][c + 1] if c + 1 < cols else "~"
            lr = level_of(right)
            if lr is not None and lr < lv:
                x, y = rect(c, r)
                p.append(f'<rect x="{x + cell * 0.88:.1f}" y="{y:.1f}" width="{cell * 0.12:.1f}" height="{cell:.1f}" fill="{col(ROCK)}" opacity="0.7"/>')
    for prop in island.get("props", []) or []:
        try:
            (c, r), (u, v) = prop["cell"], prop.get("at", [2.5, 2.5])
        except (KeyError, TypeError, ValueError):
            fail(f"{path}: props: each needs a cell")
        kind = prop.get("kind", "tree")
        x = MAP_PAD + (c + u / 5) * cell
        y = MAP_PAD + (r + 1 - v / 5) * cell
        s = cell * 0.2 * float(prop.get("scale", 1))
        if kind == "tree":
            p.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{s * 1.2:.1f}" fill="{col("#2f6b2a")}" stroke="{col("#1e4a1b")}" stroke-width="1"/>')
        elif kind == "bush":
            p.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{s * 0.8:.1f}" fill="{col("#3f7f33")}"/>')
        elif kind == "rock":
            p.append(f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="{s:.1f}" ry="{s * 0.7:.1f}" fill="{col("#8e9196")}" stroke="{col("#5b5f64")}" stroke-width="1"/>')
    for i, house in enumerate(island.get("houses", []) or []):
        try:
            c, r = house["cell"]
        except (KeyError, TypeError, ValueError):
            fail(f"{path}: houses[{i}].cell: needs [column, row]")
        if not land(c, r):
            fail(f"{path}: houses[{i}].cell: ({c},{r}) is not land")
        x, y = rect(c, r)
        m = cell * 0.18
        p += [f'<rect x="{x + m:.1f}" y="{y + cell * 0.45:.1f}" width="{cell - 2 * m:.1f}" height="{cell * 0.4:.1f}" '
              f'fill="{col("#efe2c4")}" stroke="{col("#6b4a2a")}" stroke-width="1"/>',
              f'<polygon points="{x + m * 0.5:.1f},{y + cell * 0.5:.1f} {x + cell / 2:.1f},{y + cell * 0.14:.1f} '
              f'{x + cell - m * 0.5:.1f},{y + cell * 0.5:.1f}" fill="{col("#b5432f")}" stroke="{col("#6e2418")}" stroke-width="1"/>',
              f'<rect x="{x + cell / 2 - cell * 0.06:.1f}" y="{y + cell * 0.62:.1f}" width="{cell * 0.12:.1f}" '
              f'height="{cell * 0.23:.1f}" fill="{col("#5b3a1a")}"/>']
    return svg(width, height, p)


# --- driver ----------------------------------------------------------------------------------

def build():
    with open(IDENTIFIERS, encoding="utf-8") as f:
        ids = f.read()
    with open(CONSTANT, encoding="utf-8") as f:
        const = f.read()
    levels = {"class": read_max_level(const, "maxClassLevel"), "skill": read_max_level(const, "maxSkillLevel"),
              "item": read_max_level(const, "maxItemLevel")}
    if max(levels.values()) >= len(LEVEL_RIM):
        fail(f"level maxima {levels}: add rim colours for the higher levels")

    classes, maptip = {}, {}
    colours = commander_colours()
    for name, value in read_enum(ids, "CommanderID"):
        if value not in colours:
            fail(f"CommanderID {name} ({value}) has no content/config/troops/commander-*.json with a colour")
        if name not in COMMANDERS:
            fail(f"CommanderID {name} has no portrait traits; add a line to COMMANDERS")
        rgb, traits = colours[value], COMMANDERS[name]
        classes[name] = portrait(rgb, traits)
        classes[name + "-Flag"] = flag(rgb, traits[6], 96, 128)
        classes[name + "-FlagMini"] = flag(rgb, traits[6], 48, 64)
        classes[name + "-FlagNano"] = flag_nano(rgb, traits[6])
    for name, _ in read_enum(ids, "DefenderID"):
        for lv in range(levels["class"] + 1):
            classes[f"Class-{name}-LV{lv}"] = class_icon(name, lv)
        for lv in range(levels["skill"] + 1):
            classes[f"Skill-{name}-LV{lv}"] = skill_icon(name, lv)
    for name, _ in read_enum(ids, "ItemID"):
        for lv in range(levels["item"] + 1):
            classes[f"Item-{name}-LV{lv}"] = item_icon(name, lv)
    for name, _ in read_enum(ids, "AttackerID"):
        classes[f"Attacker{name}"] = attacker_icon(name)
    classes["Attacker-Unknown"] = attacker_unknown()

    outside = os.path.join(CONTENT, "config", "islands-outside.json")
    for entry in load_json(outside).get("_islands", []):
        iid = entry.get("_id")
        if not iid:
            fail(f"{outside}: an island without _id")
        path = os.path.join(CONTENT, "islands", iid + ".island.json")
        if not os.path.exists(path):
            fail(f"{outside}: island {iid} has no description {path}")
        island = load_json(path)
        maptip[f"Map-{iid}-on"] = island_picture(island, path, True)
        maptip[f"Map-{iid}-off"] = island_picture(island, path, False)
    return {"classes": classes, "maptip": maptip}


def sync_svgs(folder, files, check, label=""):
    """Makes folder hold exactly the pictures of files ({name: svg text}); with check, only
    returns what differs (each problem named label + file), touching nothing."""
    problems = []
    existing = {os.path.basename(p) for p in glob.glob(os.path.join(folder, "*.svg"))}
    for stale in sorted(existing - {name + ".svg" for name in files}):
        if check:
            problems.append(f"{label}{stale}: not made by this tool any more")
        else:
            os.remove(os.path.join(folder, stale))
    if not check:
        os.makedirs(folder, exist_ok=True)
    for name in sorted(files):
        path = os.path.join(folder, name + ".svg")
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old == files[name]:
            continue
        if check:
            problems.append(f"{label}{name}.svg: " + ("missing" if old is None else "differs"))
        else:
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(files[name])
    return problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="only compare with the files on disk")
    ap.add_argument("--out", default=os.path.join(CONTENT, "sprites"), help="folder of the atlas folders")
    args = ap.parse_args()
    atlases = build()
    problems = []
    for atlas, files in atlases.items():
        problems += sync_svgs(os.path.join(args.out, atlas), files, args.check, atlas + "/")
    if problems:
        sys.stderr.write("".join(f"make_ui_sprites: {p}\n" for p in problems))
        sys.stderr.write("make_ui_sprites: run python3 tools/make_ui_sprites.py to update\n")
        sys.exit(1)
    if not args.check:
        print(f"make_ui_sprites: {sum(len(f) for f in atlases.values())} pictures in {args.out}")


if __name__ == "__main__":
    main()
