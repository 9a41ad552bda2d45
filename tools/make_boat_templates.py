#!/usr/bin/env python3
"""Writes the boat object templates the game configuration names.

Boats carry seats "Seat0", "Seat1", ... laid out in rows along the hull, from the prow
backwards.

Run from anywhere:  python3 tools/make_boat_templates.py
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_troop_templates import CONTENT, display_name, write  # noqa: E402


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
    with open(os.path.join(CONTENT, "config", "game-config.json")) as f:
        game = json.load(f)

    # One size per boat class: 2, 4, 8 and 12 seats (the crews NumberTroopToBoatID allows).
    small, normal, large, huge = game["boatsAR"]
    boat(small, [1, 1, 1], 2, 1, 1.2, 0)
    boat(normal, [1.4, 1, 1.3], 2, 2, 1.5, 0.8)
    boat(large, [1.8, 1, 2.0], 4, 2, 1.2, 0.9)
    boat(huge, [2.2, 1.1, 2.4], 4, 3, 1.4, 0.85)



if __name__ == "__main__":
    main()
