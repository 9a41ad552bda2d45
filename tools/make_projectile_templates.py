#!/usr/bin/env python3
"""Writes the projectile and mine object templates the game configuration names.

Every template is a root carrying the kind's component, Poolable, a kinematic Rigidbody
(contacts only: flight is computed, not simulated) and a trigger collider, with a child
"Model" drawing the kind. Projectiles fly on their own layer, which touches the troops'
hit volumes and the map (not the Default layer: troop bodies live there and are kept
apart from hit volumes, and taps cast against it); the kind decides what a contact does.

Run from anywhere:  python3 tools/make_projectile_templates.py
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_troop_templates import CONTENT, display_name, write  # noqa: E402

PROJECTILE_LAYER = 13

# Config key -> (component, model, collider, pool capacity, serialised tunables).
# Colliders lie along +z, the direction of flight.
KINDS = {
    "arrowPrefab": ("Arrow", "models/arrow.model.json",
                    {"type": "BoxCollider", "size": [0.1, 0.1, 0.8]}, 24, {}),
    "torchPrefab": ("Torch", "models/torch.model.json",
                    {"type": "BoxCollider", "size": [0.2, 0.2, 0.6]}, 6,
                    {"_projectileSpeed": 7.5, "_rotationSpeed": 1080}),
    "axePrefab": ("Axe", "models/axe.model.json",
                  {"type": "BoxCollider", "size": [0.2, 0.3, 0.6]}, 4, {"_rotationSpeed": 1440}),
    "spearPrefab": ("Spear", "models/spear.model.json",
                    {"type": "BoxCollider", "size": [0.15, 0.15, 1.8]}, 6, {}),
    "bombPrefab": ("Bomb", "models/bomb.model.json",
                   {"type": "SphereCollider", "radius": 0.25}, 2,
                   {"_rotationSpeed": 1440, "_explosiveRange": 5}),
}

# The mine lies flat; its trigger is a low disc-sized box the feet of a troop walk into.
MINE = ("Mine", "models/mine.model.json",
        {"type": "BoxCollider", "size": [1.0, 0.8, 1.0], "center": [0, 0.4, 0]}, 4,
        {"_explosiveRange": 5})


def template(ref, kind):
    component, model, collider, capacity, tunables = kind
    main = {"type": component, "_collider": "self"}
    if component != "Mine":
        main["_rigidbody"] = "self"
    main.update(tunables)
    obj = {
        "id": "self",
        "name": display_name(ref),
        "layer": PROJECTILE_LAYER,
        "components": [
            main,
            {"type": "Poolable", "initialPoolCapacity": capacity},
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            dict(collider, isTrigger=True),
        ],
        "children": [
            {"name": "Model", "components": [{"type": "ModelRenderer", "model": model}]},
        ],
    }
    write(ref, obj)


def main():
    with open(os.path.join(CONTENT, "config", "game-config.json")) as f:
        game = json.load(f)
    for key, kind in KINDS.items():
        template(game[key], kind)
    template(game["minePrefab"], MINE)


if __name__ == "__main__":
    main()
