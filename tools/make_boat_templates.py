#!/usr/bin/env python3
"""Writes the boat object templates the game configuration names, and the ramming values
they share (templates/boats/boat-config.json).

Every boat has, below its root (which stays unrotated and unscaled: the seat offsets are
used as local positions):
  Hull          the model, scaled to the size class
  Prow          the point of the bow; the ram shoves defenders around it and the crew
                steps off over it
  Border0...    the outline on the water, around the hull with a margin, in order; no
                landing point is taken inside it
  Seat0...      the seats in rows from the prow backwards, each row from left to right
  WaveBody      the bow wave under the hull, WaveTail the wake behind it
  SprayLeft/Right  the side sprays

Run from anywhere:  python3 tools/make_boat_templates.py
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_troop_templates import CONTENT, display_name, write  # noqa: E402

CONFIG_REF = "templates/boats/boat-config.json"

# The hull model (models/boat-small.model.json) at scale 1: 1.4 wide, the box from
# z -1.5 to 1.5 and the bow wedge on to z 2.3; its deck lies 0.5 above the keel.
HULL_HALF_WIDTH = 0.7
HULL_STERN = -1.5
HULL_BOW_START = 1.5
HULL_BOW = 2.3
PROW_HEIGHT = 0.25
OUTLINE_MARGIN = 0.35

# Ramming: a shove and a short stun for those the bow runs into, a throw into the air
# for those standing where it comes to rest.
BOAT_CONFIG = {
    "_startSpeedUpDistance": 5,
    "_exceedDistance": 2,
    "_rangeSmall": 2,
    "_attackEffectSmall": {"_type": 1, "_force": 6, "_stunDuration": 1.0, "_flyAlpha": 15},
    "_rangeLarge": 5,
    "_attackEffectLarge": {"_type": 2, "_force": 8, "_stunDuration": 0.0, "_flyAlpha": 35},
    "_goreSpeed": 12.5,
    "_backSpeed": 7.5,
}


def r3(v):
    return round(v, 3)


def spray(oid, name, x, z, tilt):
    return {"id": oid, "name": name, "position": [r3(x), 0.05, r3(z)], "rotation": [0, 0, tilt],
            "components": [{"type": "ParticleSystem", "looping": True, "duration": 1,
                            "emissionRate": 24, "lifetimeMin": 0.4, "lifetimeMax": 0.7,
                            "speedMin": 1.2, "speedMax": 2.2, "coneAngle": 20,
                            "shapeRadius": 0.25, "gravityModifier": 0.6, "startSize": 0.35,
                            "endSize": 0.12, "startColor": [1, 1, 1, 0.9],
                            "endColor": [1, 1, 1, 0], "maxParticles": 60}]}


def boat(ref, hull_scale, rows, columns, row_gap, column_gap):
    sx, sy, sz = hull_scale
    half = HULL_HALF_WIDTH * sx
    stern = HULL_STERN * sz
    bow_start = HULL_BOW_START * sz
    bow = HULL_BOW * sz
    length = bow - stern

    children = [{"name": "Hull", "scale": hull_scale,
                 "components": [{"type": "ModelRenderer",
                                 "model": "models/boat-small.model.json"}]},
                {"id": "prow", "name": "Prow", "position": [0, r3(PROW_HEIGHT * sy), r3(bow)]}]

    w = half + OUTLINE_MARGIN
    outline = [(-w, stern - OUTLINE_MARGIN), (w, stern - OUTLINE_MARGIN), (w, bow_start),
               (0, bow + OUTLINE_MARGIN), (-w, bow_start)]
    border = []
    for i, (x, z) in enumerate(outline):
        border.append(f"border{i}")
        children.append({"id": f"border{i}", "name": f"Border{i}", "position": [r3(x), 0, r3(z)]})

    seats = []
    seat_length = (rows - 1) * row_gap
    width = (columns - 1) * column_gap
    middle = (stern + bow_start) / 2
    for r in range(rows):
        for c in range(columns):
            i = r * columns + c
            seats.append(f"seat{i}")
            children.append({"id": f"seat{i}", "name": f"Seat{i}",
                             "position": [r3(-width / 2 + c * column_gap), r3(0.55 * sy),
                                          r3(middle + seat_length / 2 - r * row_gap)]})

    children.append({"id": "wave-body", "name": "WaveBody",
                     "position": [0, 0.02, r3((stern + bow) / 2 + 0.3)],
                     "scale": [r3(2 * half + 1.2), 1, r3(length + 1.0)],
                     "components": [{"type": "MeshRenderer", "mesh": "plane",
                                     "material": "materials/boat-wave-body.material.json",
                                     "castShadows": False}]})
    tail_length = 2.5 * length
    children.append({"id": "wave-tail", "name": "WaveTail",
                     "position": [0, 0.01, r3(stern - tail_length / 2 + 0.3)],
                     "scale": [r3(2 * half + 0.6), 1, r3(tail_length)],
                     "components": [{"type": "MeshRenderer", "mesh": "plane",
                                     "material": "materials/boat-wave-tail.material.json",
                                     "castShadows": False}]})
    children.append(spray("spray-left", "SprayLeft", -half, bow_start, 55))
    children.append(spray("spray-right", "SprayRight", half, bow_start, -55))

    components = [
        {"type": "Boat", "_sailorPositions": seats, "_borderPath": border, "_departRange": 7,
         "_prow": "prow", "_config": CONFIG_REF, "_boatVFX": "boat"},
        {"type": "BoatVFX", "_waveBody": "wave-body", "_waveTail": "wave-tail",
         "_waveLeft": "spray-left", "_waveRight": "spray-right"},
    ]
    obj = {"id": "boat", "name": display_name(ref), "components": components,
           "children": children}
    write(ref, obj)


def main():
    with open(os.path.join(CONTENT, "config", "game-config.json")) as f:
        game = json.load(f)

    path = os.path.join(CONTENT, CONFIG_REF)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(json.dumps(BOAT_CONFIG, indent=2) + "\n")

    # One size per boat class: 2, 4, 8 and 12 seats (the crews NumberTroopToBoatID allows).
    small, normal, large, huge = game["boatsAR"]
    boat(small, [1, 1, 1], 2, 1, 1.2, 0)
    boat(normal, [1.4, 1, 1.3], 2, 2, 1.5, 0.8)
    boat(large, [1.8, 1, 1.7], 4, 2, 1.2, 0.9)
    boat(huge, [2.2, 1.1, 2.0], 4, 3, 1.4, 0.85)


if __name__ == "__main__":
    main()
