#!/usr/bin/env python3
"""Writes the low-poly model of every troop kind the game configuration names.

One model per troop template, models/troops/<template stem>.model.json, each with the
bones of its rig model (models/troop.model.json for members and raiders,
models/commander.model.json for commanders, which match the skeletons of anim/troop), so
every clip drives every kind; a model keeps its rig's name ("troop" or "commander")
because the animator finds the bones below an object of that name.

What tells the kinds apart at battle zoom is the silhouette: the weapon line (spear,
bow, axe, hammer, two blades), the shield (round, large, none), the body mass (brutes
wide, archers slim) and the head (cap, nasal helmet, full helm by class level). Raiders
share one dark palette. The parts of a defender whose name starts with "Team" (tunic,
shield face, banner) take the team's commander colour when the team sets its troops up;
the commanders' own models carry their colour already, so they show it anywhere, and a
flag whose emblem differs by commander, so a colour is never the only sign. Defender
models also hold a "Selected" child, off until the player selects the team: a bright
ring at the troop's feet.

Run from anywhere:  python3 tools/make_troop_models.py          (writes)
                    python3 tools/make_troop_models.py --check  (fails on stale files)
"""

import argparse
import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
CONTENT = os.path.join(ROOT, "content")
MODEL_DIR = "models/troops"

# Parts whose name starts so are tinted with the team's commander colour at set-up.
TEAM_PREFIX = "Team"

# The raiders' shared palette: charcoal cloth, deep red, iron, leather.
CHARCOAL = [0.2, 0.19, 0.21, 1]
DEEP_RED = [0.5, 0.09, 0.08, 1]
IRON = [0.4, 0.42, 0.46, 1]
LEATHER = [0.3, 0.21, 0.13, 1]
FUR = [0.36, 0.31, 0.25, 1]
# Shared by both sides.
SKIN = [0.9, 0.72, 0.56, 1]
STEEL = [0.8, 0.82, 0.86, 1]
WOOD = [0.46, 0.32, 0.17, 1]
TROUSERS = [0.3, 0.25, 0.2, 1]
GOLD = [0.85, 0.7, 0.25, 1]
# A member model's tunic before its team tints it (the home stage shows it so).
TEAM_NEUTRAL = [0.72, 0.72, 0.74, 1]
# The ring at the feet of a selected team's troops, hidden until the team is selected.
SELECTED_PREFIX = "Selected"
SELECTED_RING = [1.0, 0.95, 0.62, 1]


def rig_bones(model_ref):
    """The bones of a rig model (models/troop.model.json, models/commander.model.json):
    the skeleton's bones, which a test keeps equal to it, and the attachment bones
    (hips, spine, head, hands) that the parts hang on."""
    with open(os.path.join(CONTENT, model_ref)) as f:
        model = json.load(f)
    return model["name"], model["bones"]


def part(name, primitive, bone, position, scale, color, rotation=None, child=None, lit=True):
    p = {"name": name, "primitive": primitive}
    if child:
        p["child"] = child
    else:
        p["bone"] = bone
    p["position"] = position
    if rotation:
        p["rotation"] = rotation
    p["scale"] = scale
    p["color"] = color
    if not lit:
        p["lit"] = False
        p["castShadows"] = False
    return p


def selected_ring(radius=0.95):
    """A flat unlit disc under the feet, in a child object that starts switched off."""
    child = {"name": SELECTED_PREFIX, "position": [0, 0.03, 0], "active": False}
    ring = part(SELECTED_PREFIX + "Ring", "cylinder", None, [0, 0, 0], [radius, 0.02, radius],
                SELECTED_RING, child=SELECTED_PREFIX, lit=False)
    return child, ring


# ---- shared pieces ------------------------------------------------------------------

def legs(width=0.34, color=TROUSERS):
    return part("Legs", "cylinder", "hips", [0, -0.3, 0], [width, 0.5, width * 0.76], color)


def body(color, width=0.44, name="Body"):
    return part(name, "capsule", "spine", [0, 0.2, 0], [width, 0.3, width * 0.73], color)


def head(size=0.3):
    return part("Head", "sphere", "head", [0, 0.1, 0], [size, size, size], SKIN)


def helmet(level, metal=IRON):
    """Class level 1 a cap, 2 a nasal helmet, 3 a full helm; militia (0) bare-headed."""
    if level == 1:
        return [part("Cap", "sphere", "head", [0, 0.17, -0.01], [0.32, 0.2, 0.32], LEATHER)]
    if level == 2:
        return [part("Helmet", "cone", "head", [0, 0.27, 0], [0.34, 0.24, 0.34], metal),
                part("Nasal", "box", "head", [0, 0.12, 0.15], [0.04, 0.14, 0.03], metal)]
    if level == 3:
        return [part("Helm", "cylinder", "head", [0, 0.13, 0], [0.34, 0.3, 0.34], metal),
                part("HelmTop", "cone", "head", [0, 0.34, 0], [0.34, 0.14, 0.34], metal),
                part("Crest", "box", "head", [0, 0.38, -0.02], [0.04, 0.1, 0.28], GOLD)]
    return []


def round_shield(face, size=0.42, rim=IRON):
    return [part(face == "team" and TEAM_PREFIX + "Shield" or "Shield", "cylinder", "leftHand",
                 [-0.05, 0, 0.1], [size, 0.05, size],
                 TEAM_NEUTRAL if face == "team" else face, rotation=[90, 0, 0]),
            part("Boss", "sphere", "leftHand", [-0.05, 0, 0.14], [0.1, 0.1, 0.06], rim)]


def sword(bone="rightHand", length=0.7, name="Sword", tilt=20):
    return [part(name, "box", bone, [0, 0.2, 0.12], [0.06, length, 0.06], STEEL,
                 rotation=[tilt, 0, 0]),
            part(name + "Guard", "box", bone, [0, -0.08, 0.02], [0.18, 0.04, 0.05], IRON,
                 rotation=[tilt, 0, 0])]


def bow():
    # Two limbs bent back from the grip and the string between their tips: reads as a
    # curve in the left hand.
    return [part("BowUpper", "box", "leftHand", [0, 0.28, 0.1], [0.04, 0.5, 0.04], WOOD,
                 rotation=[-18, 0, 0]),
            part("BowLower", "box", "leftHand", [0, -0.28, 0.1], [0.04, 0.5, 0.04], WOOD,
                 rotation=[18, 0, 0]),
            part("BowString", "box", "leftHand", [0, 0, 0.02], [0.012, 1.0, 0.012],
                 [0.92, 0.9, 0.82, 1])]


def quiver(color):
    return part("Quiver", "cylinder", "spine", [0.1, 0.3, -0.2], [0.12, 0.45, 0.12], color,
                rotation=[-15, 0, -15])


def pike(length):
    return [part("Pike", "cylinder", "rightHand", [0, 0.35, 0.12], [0.05, length, 0.05], WOOD,
                 rotation=[25, 0, 0]),
            part("PikeHead", "cone", "rightHand", [0, 0.35 + length * 0.47, 0.12 + length * 0.22],
                 [0.09, 0.22, 0.09], STEEL, rotation=[25, 0, 0])]


def axe(bone="rightHand", handle=0.75, head_width=0.34, name="Axe"):
    return [part(name + "Haft", "cylinder", bone, [0, 0.22, 0.1], [0.05, handle, 0.05], WOOD,
                 rotation=[20, 0, 0]),
            part(name + "Head", "box", bone, [0, 0.22 + handle * 0.42, 0.1 + handle * 0.17 + 0.08],
                 [0.05, 0.2, head_width], STEEL, rotation=[20, 0, 0])]


# ---- raiders ------------------------------------------------------------------------

def raider_militia():
    return [legs(color=LEATHER), body(CHARCOAL), head(),
            part("Hood", "cone", "head", [0, 0.2, -0.02], [0.34, 0.3, 0.34], DEEP_RED),
            part("Club", "cylinder", "rightHand", [0, 0.18, 0.1], [0.08, 0.55, 0.08], WOOD,
                 rotation=[25, 0, 0])]


def raider_infantry():
    return ([legs(color=LEATHER), body(CHARCOAL), head()] + helmet(2) +
            round_shield(DEEP_RED) + sword())


def raider_archer():
    return ([legs(0.3, LEATHER), body(CHARCOAL, 0.36), head(),
             part("Hood", "cone", "head", [0, 0.2, -0.02], [0.33, 0.3, 0.33], DEEP_RED),
             quiver(LEATHER)] + bow())


def raider_huscarl():
    # The large shield reaches from shoulder to knee.
    return ([legs(color=LEATHER), body(CHARCOAL, 0.48), head()] + helmet(2) +
            [part("Shield", "cylinder", "leftHand", [-0.06, -0.05, 0.12], [0.66, 0.06, 0.66],
                  DEEP_RED, rotation=[90, 0, 0]),
             part("Boss", "sphere", "leftHand", [-0.06, -0.05, 0.17], [0.14, 0.14, 0.08], IRON),
             part("Furs", "sphere", "spine", [0, 0.38, -0.02], [0.54, 0.16, 0.38], FUR)] +
            axe(head_width=0.3))


def raider_brute():
    # Wider and heavier than the others (the template scales it up too), bare-headed, with
    # a two-handed hammer.
    return [legs(0.42, LEATHER), body(CHARCOAL, 0.6), head(0.32),
            part("Furs", "sphere", "spine", [0, 0.4, -0.02], [0.7, 0.2, 0.46], FUR),
            part("Belt", "cylinder", "spine", [0, -0.02, 0], [0.5, 0.08, 0.38], DEEP_RED),
            part("HammerHaft", "cylinder", "rightHand", [0, 0.3, 0.1], [0.07, 1.0, 0.07], WOOD,
                 rotation=[20, 0, 0]),
            part("HammerHead", "box", "rightHand", [0, 0.78, 0.28], [0.26, 0.24, 0.4], IRON,
                 rotation=[20, 0, 0])]


def raider_brute_archer():
    # A brute's body with a bundle of throwing spears on its back and one in hand.
    return [legs(0.42, LEATHER), body(CHARCOAL, 0.58), head(0.32),
            part("Furs", "sphere", "spine", [0, 0.4, -0.02], [0.66, 0.18, 0.44], FUR),
            part("Bundle", "cylinder", "spine", [0.12, 0.35, -0.26], [0.16, 0.9, 0.1], WOOD,
                 rotation=[-12, 0, -20]),
            part("Spear", "cylinder", "rightHand", [0, 0.3, 0.1], [0.05, 1.3, 0.05], WOOD,
                 rotation=[25, 0, 0]),
            part("SpearHead", "cone", "rightHand", [0, 0.92, 0.39], [0.09, 0.2, 0.09], STEEL,
                 rotation=[25, 0, 0])]


def raider_dual_wielder():
    # A blade in each hand, held crossed over the front; slim and bare-armed.
    return ([legs(0.32, LEATHER), body(CHARCOAL, 0.4), head(),
             part("Topknot", "sphere", "head", [0, 0.24, -0.06], [0.12, 0.14, 0.12], CHARCOAL),
             part("Sash", "cylinder", "spine", [0, 0.02, 0], [0.4, 0.08, 0.31], DEEP_RED)] +
            sword("rightHand", 0.6, "BladeRight", tilt=35) +
            sword("leftHand", 0.6, "BladeLeft", tilt=35))


RAIDERS = {
    "attacker-militia": raider_militia,
    "attacker-infantry": raider_infantry,
    "attacker-archer": raider_archer,
    "attacker-huscarl": raider_huscarl,
    "attacker-brute": raider_brute,
    "attacker-brute-archer": raider_brute_archer,
    "attacker-dual-wielder": raider_dual_wielder,
}


# ---- defenders ----------------------------------------------------------------------

def team_body(width=0.44):
    return body(TEAM_NEUTRAL, width, TEAM_PREFIX + "Body")


def defender_militia(level):
    return [legs(), team_body(), head(),
            part("Hair", "sphere", "head", [0, 0.16, -0.03], [0.31, 0.18, 0.31], LEATHER),
            part("Club", "cylinder", "rightHand", [0, 0.18, 0.1], [0.08, 0.55, 0.08], WOOD,
                 rotation=[25, 0, 0])]


def defender_infantry(level):
    armour = [part("Mail", "cylinder", "hips", [0, -0.05, 0], [0.4, 0.22, 0.32], IRON)] \
        if level >= 2 else []
    return [legs(), team_body(), head()] + helmet(level) + armour + \
        round_shield("team", 0.42 + 0.03 * level) + sword()


def defender_archer(level):
    armour = [part("Bracer", "box", "leftHand", [0, 0, 0], [0.08, 0.08, 0.14], LEATHER)] \
        if level >= 2 else []
    return [legs(0.3), team_body(0.36), head()] + helmet(level) + armour + \
        [quiver(LEATHER)] + bow()


def defender_pike(level):
    armour = [part("Mail", "cylinder", "hips", [0, -0.05, 0], [0.4, 0.22, 0.32], IRON)] \
        if level >= 3 else []
    return [legs(), team_body(), head()] + helmet(level) + armour + pike(2.2 + 0.2 * level)


DEFENDERS = {
    "defender-militia": (defender_militia, 0),
    "defender-infantry-lv1": (defender_infantry, 1),
    "defender-infantry-lv2": (defender_infantry, 2),
    "defender-infantry-lv3": (defender_infantry, 3),
    "defender-archer-lv1": (defender_archer, 1),
    "defender-archer-lv2": (defender_archer, 2),
    "defender-archer-lv3": (defender_archer, 3),
    "defender-pike-lv1": (defender_pike, 1),
    "defender-pike-lv2": (defender_pike, 2),
    "defender-pike-lv3": (defender_pike, 3),
}


# ---- commanders ---------------------------------------------------------------------

# Emblems on the banner, one per commander in the configuration's order: a shape and,
# past the eighth, the same shape twice, one above the other. (primitive, rotation, scale)
EMBLEM_SHAPES = [
    ("cylinder", [90, 0, 0], [0.16, 0.05, 0.16]),   # disc
    ("box", [0, 0, 45], [0.13, 0.13, 0.05]),         # diamond
    ("cone", [0, 0, 0], [0.18, 0.18, 0.05]),         # triangle
    ("cone", [0, 0, 180], [0.18, 0.18, 0.05]),       # triangle pointing down
    ("box", [0, 0, 0], [0.36, 0.06, 0.05]),          # bar across
    ("box", [0, 0, 0], [0.06, 0.26, 0.05]),          # bar upright
    ("box", [0, 0, 0], [0.14, 0.14, 0.05]),          # square
    ("box", [0, 0, 30], [0.3, 0.05, 0.05]),          # slanted bar
]


def luminance(c):
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]


def emblem_color(banner):
    return [0.12, 0.11, 0.12, 1] if luminance(banner) > 0.5 else [0.96, 0.95, 0.9, 1]


def commander(index, color):
    color = [round(c, 4) for c in color]
    shape, rotation, scale = EMBLEM_SHAPES[index % len(EMBLEM_SHAPES)]
    twin = index >= len(EMBLEM_SHAPES)
    # Thicker than the banner, so it shows on both faces.
    banner_centre = [0.28, 1.15, 0]
    emblems = []
    offsets = [[0, 0.08], [0, -0.08]] if twin else [[0, 0]]
    small = [round(s * (0.55 if twin else 1), 3) for s in scale[:2]] + [scale[2]]
    for k, (dx, dy) in enumerate(offsets):
        emblems.append(part("Emblem" + ("" if not twin else str(k + 1)), shape, None,
                            [round(banner_centre[0] + dx, 3), round(banner_centre[1] + dy, 3), banner_centre[2]],
                            small, emblem_color(color), rotation=rotation, child="Flag"))
    return [part("Legs", "cylinder", "hips", [0, -0.32, 0], [0.36, 0.55, 0.28], TROUSERS),
            part(TEAM_PREFIX + "Body", "capsule", "spine", [0, 0.22, 0], [0.48, 0.32, 0.34], color),
            part("Cape", "box", "spine", [0, 0.18, -0.2], [0.44, 0.62, 0.04], [0.18, 0.16, 0.2, 1],
                 rotation=[-8, 0, 0]),
            part("Head", "sphere", "head", [0, 0.1, 0], [0.32, 0.32, 0.32], SKIN),
            part("Helmet", "cone", "head", [0, 0.3, 0], [0.34, 0.22, 0.34], GOLD),
            part("Sword", "box", "rightHand", [0, 0.25, 0.12], [0.07, 0.8, 0.07], STEEL,
                 rotation=[20, 0, 0]),
            part("Pole", "cylinder", None, [0, 0.6, 0], [0.05, 1.6, 0.05], WOOD, child="Flag"),
            part(TEAM_PREFIX + "Banner", "box", None, [0.28, 1.15, 0], [0.5, 0.36, 0.03], color,
                 child="Flag")] + emblems


# ---- writing ------------------------------------------------------------------------

def model_text(name, bones, parts, children=None):
    lines = ["{", f'  "name": {json.dumps(name)},', '  "bones": [']
    lines += [",\n".join("    " + json.dumps(b) for b in bones), "  ],"]
    if children:
        lines += ['  "children": [', ",\n".join("    " + json.dumps(c) for c in children), "  ],"]
    lines += ['  "parts": [', ",\n".join("    " + json.dumps(p) for p in parts), "  ]", "}"]
    return "\n".join(lines) + "\n"


def model_ref(template_ref):
    stem = os.path.basename(template_ref).split(".")[0]
    return f"{MODEL_DIR}/{stem}.model.json"


def commander_colors():
    with open(os.path.join(CONTENT, "config", "troops.json")) as f:
        troops = json.load(f)
    entries = sorted(zip(troops["commanders"]["m_keys"], troops["commanders"]["m_values"]),
                     key=lambda kv: kv[0])
    colors = []
    for _, entry in entries:
        with open(os.path.join(CONTENT, entry["stat"])) as f:
            colors.append(json.load(f)["_commanderExtraStat"]["_color"])
    return colors


def all_models():
    """{model ref: file text} for every troop template the configuration names."""
    with open(os.path.join(CONTENT, "config", "troops-asset.json")) as f:
        assets = json.load(f)
    troop_root, troop_bones = rig_bones("models/troop.model.json")
    commander_root, commander_bones = rig_bones("models/commander.model.json")
    out = {}
    # The commander templates are listed in CommanderID order, as the stats are keyed.
    colors = commander_colors()
    for i, ref in enumerate(assets["_commandersAR"]):
        flag = {"name": "Flag", "bone": "spine", "position": [0, 0.3, -0.25]}
        child, ring = selected_ring(1.1)
        out[model_ref(ref)] = model_text(commander_root, commander_bones,
                                         commander(i, colors[i]) + [ring], [flag, child])
    members = [assets["_militiaAR"]] + assets["_infantrysAR"] + assets["_archersAR"] + \
        assets["_pikesAR"]
    for ref in members:
        stem = os.path.basename(ref).split(".")[0]
        make, level = DEFENDERS[stem]
        child, ring = selected_ring()
        out[model_ref(ref)] = model_text(troop_root, troop_bones, make(level) + [ring], [child])
    for ref in assets["_attackersAR"]:
        stem = os.path.basename(ref).split(".")[0]
        out[model_ref(ref)] = model_text(troop_root, troop_bones, RAIDERS[stem]())
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="report models that differ from what the tool makes, write nothing")
    parser.add_argument("--out", default=CONTENT, help="content folder to write or check")
    args = parser.parse_args()
    models = all_models()
    folder = os.path.join(args.out, MODEL_DIR)
    stale = []
    for ref, text in sorted(models.items()):
        path = os.path.join(args.out, ref)
        current = open(path).read() if os.path.exists(path) else None
        if args.check:
            if current is None:
                stale.append(f"{ref}: missing")
            elif current != text:
                stale.append(f"{ref}: differs")
        elif current != text:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
    if os.path.isdir(folder):
        for name in sorted(os.listdir(folder)):
            ref = f"{MODEL_DIR}/{name}"
            if name.endswith(".model.json") and ref not in models:
                if args.check:
                    stale.append(f"{ref}: not made by this tool")
                else:
                    os.remove(os.path.join(folder, name))
    for line in stale:
        print(line)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
