#!/usr/bin/env python3
"""Writes the troop object templates the game configuration names.

Every troop template is a root carrying the troop component, Poolable, a navigation
agent, a ModelRenderer and the physics body a knock-back pushes (a capsule and a
kinematic Rigidbody on the Default layer, so scans, taps and projectiles never meet
it), with a child "Hit" holding the capsule that taps, arrows and swords find the
troop by (on the troop's physics layer). The troop component of
each template is its kind's class: tools/data/attacker-components.json and
tools/data/defender-components.json map template paths to class names (a template
missing there gets the plain Attacker, Defender or DefenderCommander). Each template
shows its kind's own model, models/troops/<template stem>.model.json, which
tools/make_troop_models.py writes.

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

DEFAULT_LAYER = 0

HIT_RADIUS = 0.4
HIT_HEIGHT = 1.8
# The hit volume reaches a little above the head: line-of-sight rays aim at a point
# 2 units above a troop's feet, and must end in its volume.
HIT_VOLUME_HEIGHT = 2.3
# The body is a little thinner than the hit volume, so neighbours in formation do not
# shove each other when one is pushed through them.
BODY_RADIUS = 0.3
BODY_MASS = 1.0
BODY_DRAG = 0.5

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


def load_components(name):
    path = os.path.join(ROOT, "tools", "data", name)
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        return json.load(f)


def kind_model(ref):
    """templates/troops/attacker-brute.template.json -> models/troops/attacker-brute.model.json"""
    stem = os.path.basename(ref).split(".")[0]
    return f"models/troops/{stem}.model.json"


def troop(ref, component, model, controller, layer, scale, capacity, speed):
    obj = {
        "id": "self",
        "name": display_name(ref),
        "layer": DEFAULT_LAYER,
        "scale": [scale, scale, scale],
        "components": [
            {"type": component, "_collider": "hit", "_animator": "self"},
            {"type": "Poolable", "initialPoolCapacity": capacity},
            {"type": "NavMeshAgent", "speed": speed, "radius": HIT_RADIUS, "height": HIT_HEIGHT,
             "angularSpeed": 720, "acceleration": 40, "stoppingDistance": 0.25},
            # The model builds its bones first; the animator then drives them.
            {"type": "CapsuleCollider", "radius": BODY_RADIUS, "height": HIT_HEIGHT,
             "center": [0, HIT_HEIGHT / 2, 0]},
            {"type": "Rigidbody", "mass": BODY_MASS, "drag": BODY_DRAG, "isKinematic": True,
             "freezeRotation": True},
            {"type": "ModelRenderer", "model": model},
            {"type": "Animator", "controller": controller},
            {"type": "TroopAnimator", "animator": "self"},
        ],
        "children": [
            {"id": "hit", "name": "Hit", "layer": layer,
             "components": [{"type": "CapsuleCollider", "radius": HIT_RADIUS, "height": HIT_VOLUME_HEIGHT,
                             "center": [0, HIT_VOLUME_HEIGHT / 2, 0]}]},
        ],
    }
    write(ref, obj)


def main():
    with open(os.path.join(CONTENT, "config", "troops-asset.json")) as f:
        assets = json.load(f)
    with open(os.path.join(CONTENT, "config", "game-config.json")) as f:
        game = json.load(f)

    attackers = load_components("attacker-components.json")
    defenders = load_components("defender-components.json")

    # Commanders stand out a little above their troops.
    for ref in assets["_commandersAR"]:
        troop(ref, defenders.get(ref, "DefenderCommander"), kind_model(ref), COMMANDER_RIG, DEFENDER_LAYER,
              1.1, 1, 4.0)
    for ref in [assets["_militiaAR"]] + assets["_infantrysAR"] + assets["_archersAR"] + assets["_pikesAR"]:
        troop(ref, defenders.get(ref, "Defender"), kind_model(ref), TROOP_RIG, DEFENDER_LAYER, 1.0, 9, 4.0)
    for ref in assets["_attackersAR"]:
        big = "brute" in ref
        troop(ref, attackers.get(ref, "Attacker"), kind_model(ref), TROOP_RIG, ATTACKER_LAYER, 1.2 if big else 1.0, 6,
              3.5 if big else 4.0)


if __name__ == "__main__":
    main()
