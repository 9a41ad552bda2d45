#!/usr/bin/env python3
"""Writes the troop and boat object templates the game configuration names.

Every troop template is a root carrying the troop component, Poolable, a navigation
agent and a ModelRenderer, with a child "Hit" holding the capsule that taps, arrows
and swords find the troop by (on the troop's physics layer). Boats carry seats
"Seat0", "Seat1", ... laid out in rows along the hull.

Run from anywhere:  python3 tools/make_troop_templates.py
"""

import json
import os
import re

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
CONTENT = os.path.join(ROOT, "content")

# Physics layers of the game (game/flow/LayerHelper.cpp).
DEFENDER_LAYER = 8
ATTACKER_LAYER = 9

HIT_RADIUS = 0.4
HIT_HEIGHT = 1.8

TROOP_RIG = "anim/troop/troop.controller.json"
COMMANDER_RIG = "anim/troop/commander.controller.json"


def write(ref, obj):
    path = os.path.join(CONTENT, ref)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps({"object": obj}, indent=2)
    # Vectors and lists of ids on one line, as the hand-written content has them.
    text = re.sub(r"\[\s+([^\[\]{}]*?)\s+\]",
                  lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)
    with open(path, "w") as f:
        f.write(text + "\n")


def display_name(ref):
    """templates/troops/defender-infantry-lv2.template.json -> DefenderInfantryLv2"""
    stem = os.path.basename(ref).split(".")[0]
    return "".join(part.capitalize() for part in re.split(r"[-_]", stem))


def troop(ref, component, model, controller, layer, scale, capacity, speed):
    obj = {
        "id": "self",
        "name": display_name(ref),
        "layer": layer,
        "scale": [scale, scale, scale],
        "components": [
            {"type": component, "_collider": "hit", "_animator": "self"},
            {"type": "Poolable", "initialPoolCapacity": capacity},
            {"type": "NavMeshAgent", "speed": speed, "radius": HIT_RADIUS, "height": HIT_HEIGHT,
             "angularSpeed": 720, "acceleration": 40, "stoppingDistance": 0.25},
            # The model builds its bones first; the animator then drives them.
            {"type": "ModelRenderer", "model": model},
            {"type": "Animator", "controller": controller},
            {"type": "TroopAnimator", "animator": "self"},
        ],
        "children": [
            {"id": "hit", "name": "Hit", "layer": layer,
             "components": [{"type": "CapsuleCollider", "radius": HIT_RADIUS, "height": HIT_HEIGHT,
                             "center": [0, HIT_HEIGHT / 2, 0]}]},
        ],
    }
    write(ref, obj)


def boat(ref, hull_scale, rows, columns, row_gap, column_gap):
    seats = []
    children = [{"name": "Hull", "scale": hull_scale,
                 "components": [{"type": "ModelRenderer", "model": "models/boat-small.model.json"}]}]
    # Rows from the prow backwards, each row from left to right.
    length = (rows - 1) * row_gap
    width = (columns - 1) * column_gap
    for r in range(rows):
        for c in range(columns):
            i = r * columns + c
            seats.append(f"seat{i}")
            children.append({"id": f"seat{i}", "name": f"Seat{i}",
                             "position": [round(-width / 2 + c * column_gap, 3), 0.55 * hull_scale[1],
                                          round(length / 2 - r * row_gap, 3)]})
    write(ref, {"name": display_name(ref), "components": [{"type": "Boat", "_seats": seats}],
                "children": children})


def main():
    with open(os.path.join(CONTENT, "config", "troops-asset.json")) as f:
        assets = json.load(f)
    with open(os.path.join(CONTENT, "config", "game-config.json")) as f:
        game = json.load(f)

    # Commanders stand out a little above their troops.
    for ref in assets["_commandersAR"]:
        troop(ref, "DefenderCommander", "models/commander.model.json", COMMANDER_RIG, DEFENDER_LAYER,
              1.1, 1, 4.0)
    for ref in [assets["_militiaAR"]] + assets["_infantrysAR"] + assets["_archersAR"] + assets["_pikesAR"]:
        troop(ref, "Defender", "models/troop.model.json", TROOP_RIG, DEFENDER_LAYER, 1.0, 9, 4.0)
    for ref in assets["_attackersAR"]:
        big = "brute" in ref
        troop(ref, "Attacker", "models/troop.model.json", TROOP_RIG, ATTACKER_LAYER, 1.2 if big else 1.0, 6,
              3.5 if big else 4.0)

    # One size per boat class: 2, 4, 8 and 12 seats (the crews NumberTroopToBoatID allows).
    small, normal, large, huge = game["boatsAR"]
    boat(small, [1, 1, 1], 2, 1, 1.2, 0)
    boat(normal, [1.4, 1, 1.3], 2, 2, 1.5, 0.8)
    boat(large, [1.8, 1, 2.0], 4, 2, 1.2, 0.9)
    boat(huge, [2.2, 1.1, 2.4], 4, 3, 1.4, 0.85)


if __name__ == "__main__":
    main()
