#!/usr/bin/env python3
"""Builds an island scene from a short island description.

    make_island.py --in content/islands/c1-island-01.island.json \
                   --out generated/scenes/islands/c1-island-01.scene.json

The description (see content/islands/README.md) is a grid of 5 x 5 cells: sea, beach
and grass terraces in whole steps, ramps between terraces, houses, start areas, the
waves with the beach cell each boat lands on, camera and weather. The scene written
holds the island root with its gather areas, houses, sea and waves, the walkable
ground the navigation mesh is built from, and a sun.

A bad description is refused with one line per problem, "make_island: FILE: FIELD:
REASON", and exit status 1, so the build stops. The output depends only on the input
(fixed key order, rounded numbers), so an unchanged description gives the same bytes.
Standard library only.
"""
import argparse
import json
import math
import os
import sys

CELL = 5.0  # a gather area covers one cell
MAX_AREA_STEP = 3.0  # neighbouring areas further apart in height are not neighbours
GROUND_BOTTOM = -2.0  # ground colliders reach below the sea floor
ROCK_BOTTOM = -1.2  # rock bodies are drawn down to here (the sea hides the rest)
TOP_SLAB = 0.2  # the grass or sand layer over the rock
SHORE_LENGTH = 3.0  # how far a beach slopes out under the water
SHORE_DEPTH = 0.8
SEA_THICKNESS = 0.3
HOUSE_SCALE = 1.6  # models/house.model.json is built for a smaller troop
MAX_BURN_POINTS = 8
DOCK_EXCEED = 2.0  # a boat rams this far past its docking point
BOAT_HALF_WIDTH = 1.0

LAYER_DEFAULT = 0
LAYER_MAP = 10
LAYER_DOOR = 2  # in no tap or scan mask: the door volume only lends its bounds

# The game's identifiers (game/config/Identifiers.h).
ATTACKERS = {"Militia": 1000, "Infantry": 2000, "Archer": 3000, "Huscarl": 4000,
             "Brute": 5000, "BruteArcher": 6000, "DualWielder": 7000}
REWARD_TYPES = {"None": 0, "Gem": 1, "Item": 2, "Commander": 3}
ITEMS = range(0, 9)
COMMANDERS = {500, 510, 520} | {1000 * k for k in range(1, 10)}

# Directions in world axes (x right, z forward); rows of the map run from +z down.
DIRS = {"forward": (0, 1), "back": (0, -1), "left": (-1, 0), "right": (1, 0)}
OPPOSITE = {"forward": "back", "back": "forward", "left": "right", "right": "left"}
# Yaw that turns an object's +z towards the direction.
YAW = {"forward": 0, "right": 90, "back": 180, "left": -90}

COLORS = {
    "sand": [0.87, 0.8, 0.6, 1],
    "wet_sand": [0.74, 0.68, 0.52, 1],
    "rock": [0.56, 0.56, 0.57, 1],
    "rock_dark": [0.45, 0.45, 0.47, 1],
    "path": [0.73, 0.64, 0.47, 1],
    "rubble": [0.33, 0.3, 0.27, 1],
    "scorch": [0.2, 0.18, 0.16, 1],
    "plaster_burnt": [0.55, 0.5, 0.44, 1],
    "charcoal": [0.15, 0.11, 0.08, 1],
    "bush": [0.3, 0.5, 0.27, 1],
}
# Calm grass: one value per terrace level, lighter further up; two close shades per level.
GRASS = [
    ([0.5, 0.66, 0.36, 1], [0.48, 0.64, 0.35, 1]),
    ([0.57, 0.71, 0.4, 1], [0.55, 0.69, 0.39, 1]),
    ([0.63, 0.75, 0.45, 1], [0.61, 0.73, 0.44, 1]),
]

TOP_KEYS = {"name", "stepHeight", "seaLevel", "origin", "map", "ramps", "houses",
            "startAreas", "facing", "waves", "reward", "camera", "weather", "props"}


class Refused(Exception):
    pass


class Errors:
    def __init__(self, path):
        self.path = path
        self.items = []

    def add(self, field, reason):
        self.items.append((field, reason))

    def report(self):
        for field, reason in self.items:
            where = f"{field}: " if field else ""
            sys.stderr.write(f"make_island: {self.path}: {where}{reason}\n")


def r4(v):
    """Rounds for stable output; -0.0 becomes 0.0."""
    v = round(float(v), 4)
    return 0.0 if v == 0 else v


def vec(*vs):
    return [r4(v) for v in vs]


def is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def is_int(v):
    return isinstance(v, int) and not isinstance(v, bool)


def same(a, b):
    """Heights equal up to rounding; None (no way across) matches nothing."""
    return a is not None and b is not None and abs(a - b) < 1e-6


class Reader:
    """Typed field access that records problems instead of raising."""

    def __init__(self, errors):
        self.errors = errors

    def keys(self, obj, allowed, path):
        for k in obj:
            if k not in allowed:
                self.errors.add(f"{path}.{k}" if path else k, "unknown field")

    def number(self, obj, key, path, default=None, lo=None, hi=None, integer=False):
        field = f"{path}.{key}" if path else key
        if key not in obj:
            if default is None:
                self.errors.add(field, "missing")
            return default
        v = obj[key]
        if integer and not is_int(v):
            self.errors.add(field, f"expected a whole number, found {json.dumps(v)}")
            return default
        if not is_number(v):
            self.errors.add(field, f"expected a number, found {json.dumps(v)}")
            return default
        if (lo is not None and v < lo) or (hi is not None and v > hi):
            self.errors.add(field, f"expected a value from {lo} to {hi}, found {v}")
            return default
        return v

    def boolean(self, obj, key, path, default):
        field = f"{path}.{key}" if path else key
        v = obj.get(key, default)
        if not isinstance(v, bool):
            self.errors.add(field, f"expected true or false, found {json.dumps(v)}")
            return default
        return v

    def string(self, obj, key, path, default=None):
        field = f"{path}.{key}" if path else key
        if key not in obj:
            if default is None:
                self.errors.add(field, "missing")
            return default
        v = obj[key]
        if not isinstance(v, str):
            self.errors.add(field, f"expected a string, found {json.dumps(v)}")
            return default
        return v

    def direction(self, obj, key, path, default=None):
        field = f"{path}.{key}" if path else key
        v = self.string(obj, key, path, default)
        if v is not None and v != default and v not in DIRS:
            self.errors.add(field, f"expected one of forward, back, left, right; found \"{v}\"")
            return None
        return v

    def floats(self, obj, key, path, count, default=None):
        field = f"{path}.{key}" if path else key
        if key not in obj:
            if default is None:
                self.errors.add(field, "missing")
            return default
        v = obj[key]
        if not isinstance(v, list) or len(v) != count or not all(is_number(x) for x in v):
            self.errors.add(field, f"expected {count} numbers, found {json.dumps(v)}")
            return default
        return [float(x) for x in v]

    def items(self, obj, key, path, required=False):
        field = f"{path}.{key}" if path else key
        if key not in obj:
            if required:
                self.errors.add(field, "missing")
            return []
        v = obj[key]
        if not isinstance(v, list):
            self.errors.add(field, f"expected a list, found {json.dumps(v)}")
            return []
        for i, item in enumerate(v):
            if not isinstance(item, dict):
                self.errors.add(f"{field}[{i}]", f"expected an object, found {json.dumps(item)}")
        return [(i, item) for i, item in enumerate(v) if isinstance(item, dict)]

    def record(self, obj, key, path):
        field = f"{path}.{key}" if path else key
        v = obj.get(key, {})
        if not isinstance(v, dict):
            self.errors.add(field, f"expected an object, found {json.dumps(v)}")
            return {}
        return v


class Cell:
    def __init__(self, col, row, kind, level):
        self.col, self.row = col, row
        self.kind = kind  # "sea", "beach" or "grass"
        self.level = level
        self.ramp = None  # direction the ramp rises towards
        self.house = None

    @property
    def land(self):
        return self.kind != "sea"

    @property
    def standable(self):
        return self.land and self.house is None

    def label(self):
        return f"({self.col},{self.row})"


class Island:
    """The parsed description, with the geometry derived from it."""

    def __init__(self, desc, errors):
        self.errors = errors
        rd = Reader(errors)
        self.rd = rd
        rd.keys(desc, TOP_KEYS, "")
        self.name = rd.string(desc, "name", "", "IslandName")
        self.step = rd.number(desc, "stepHeight", "", 1.2, 0.5, 3.0)
        self.sea_level = rd.number(desc, "seaLevel", "", -0.25, -1.0, -0.05)
        self.cells = []
        self.parse_map(desc.get("map"))
        if not self.cells:
            raise Refused()
        self.rows = len(self.cells)
        self.cols = len(self.cells[0])
        origin = rd.floats(desc, "origin", "", 2, [-self.cols * CELL / 2, -self.rows * CELL / 2])
        self.ox, self.oz = origin
        self.parse_ramps(rd.items(desc, "ramps", ""))
        self.parse_houses(rd.items(desc, "houses", "", required=True))
        self.waves = self.parse_waves(rd.items(desc, "waves", "", required=True))
        self.check_ground()
        self.starts = self.parse_starts(desc)
        self.facing = self.parse_facing(rd.items(desc, "facing", ""))
        self.reward = self.parse_reward(rd.record(desc, "reward", ""))
        self.camera = self.parse_camera(rd.record(desc, "camera", ""))
        self.weather = self.parse_weather(rd.record(desc, "weather", ""))
        self.props = self.parse_props(rd.items(desc, "props", ""))

    # --- the grid -------------------------------------------------------------------

    def parse_map(self, rows):
        if not isinstance(rows, list) or not rows or not all(isinstance(r, str) for r in rows):
            self.errors.add("map", "expected a list of text rows, one character per cell")
            return
        width = len(rows[0])
        if width == 0:
            self.errors.add("map[0]", "an empty row")
            return
        grid = []
        for r, text in enumerate(rows):
            if len(text) != width:
                self.errors.add(f"map[{r}]", f"expected {width} cells like the first row, "
                                             f"found {len(text)}")
                return
            line = []
            for c, ch in enumerate(text):
                if ch == "~":
                    line.append(Cell(c, r, "sea", None))
                elif ch == "b":
                    line.append(Cell(c, r, "beach", 0))
                elif ch.isdigit():
                    line.append(Cell(c, r, "grass", int(ch)))
                else:
                    self.errors.add(f"map[{r}]", f"cell {c}: \"{ch}\" is not a cell; use ~ (sea), "
                                                 f"b (beach) or a terrace level 0-9")
                    line.append(Cell(c, r, "sea", None))
            grid.append(line)
        if not any(cell.land for line in grid for cell in line):
            self.errors.add("map", "the island has no land")
            return
        self.cells = grid

    def at(self, col, row):
        if 0 <= row < self.rows and 0 <= col < self.cols:
            return self.cells[row][col]
        return None

    def neighbour(self, cell, d):
        dx, dz = DIRS[d]
        return self.at(cell.col + dx, cell.row - dz)

    def corner(self, cell):
        """World x and z of the cell's corner with the smallest x and z."""
        return self.ox + CELL * cell.col, self.oz + CELL * (self.rows - 1 - cell.row)

    def centre(self, cell):
        x, z = self.corner(cell)
        return x + CELL / 2, z + CELL / 2

    def top(self, cell):
        return cell.level * self.step

    def area_height(self, cell):
        return self.top(cell) + (self.step / 2 if cell.ramp else 0.0)

    def edge_height(self, cell, d):
        """Height at which a troop crosses the cell's side d, None where it cannot."""
        if not cell.land or cell.house is not None:
            return None
        if cell.ramp is None:
            return self.top(cell)
        if d == cell.ramp:
            return self.top(cell) + self.step
        if d == OPPOSITE[cell.ramp]:
            return self.top(cell)
        return None

    def cell_ref(self, v, field):
        if (not isinstance(v, list) or len(v) != 2 or not all(is_int(x) for x in v)):
            self.errors.add(field, f"expected a cell [column, row], found {json.dumps(v)}")
            return None
        cell = self.at(v[0], v[1])
        if cell is None:
            self.errors.add(field, f"cell ({v[0]},{v[1]}) is outside the {self.cols} x "
                                   f"{self.rows} map")
        return cell

    def all_cells(self):
        for line in self.cells:
            yield from line

    # --- ramps and houses -----------------------------------------------------------

    def parse_ramps(self, items):
        ramps = []
        for i, ramp in items:
            path = f"ramps[{i}]"
            self.rd.keys(ramp, {"cell", "up"}, path)
            cell = self.cell_ref(ramp.get("cell"), path + ".cell")
            up = self.rd.direction(ramp, "up", path)
            if cell is None or up is None:
                continue
            if not cell.land:
                self.errors.add(path + ".cell", f"cell {cell.label()} is sea")
                continue
            if cell.ramp is not None:
                self.errors.add(path + ".cell", f"cell {cell.label()} already holds a ramp")
                continue
            cell.ramp = up
            ramps.append((path, cell))
        # Ramps may chain, so their ends are checked once every ramp is known.
        for path, cell in ramps:
            high = self.neighbour(cell, cell.ramp)
            want = self.top(cell) + self.step
            if high is None or not same(self.edge_height(high, OPPOSITE[cell.ramp]), want):
                self.errors.add(path + ".up", f"the ramp on {cell.label()} rises {cell.ramp} but "
                                              f"no cell of level {cell.level + 1} meets its top")
            low = self.neighbour(cell, OPPOSITE[cell.ramp])
            if low is None or not same(self.edge_height(low, cell.ramp), self.top(cell)):
                self.errors.add(path + ".up", f"the foot of the ramp on {cell.label()} meets no "
                                              f"cell of level {cell.level}")

    def parse_houses(self, items):
        self.houses = []
        for i, h in items:
            path = f"houses[{i}]"
            self.rd.keys(h, {"cell", "door", "coins", "health", "recoverTroops"}, path)
            cell = self.cell_ref(h.get("cell"), path + ".cell")
            door = self.rd.direction(h, "door", path)
            coins = self.rd.number(h, "coins", path, None, 0, 100000, integer=True)
            health = self.rd.number(h, "health", path, 5, 0.5, MAX_BURN_POINTS)
            troops = self.rd.number(h, "recoverTroops", path, 3, 1, 18, integer=True)
            if cell is None:
                continue
            if not cell.land:
                self.errors.add(path + ".cell", f"cell {cell.label()} is sea")
                continue
            if cell.ramp is not None:
                self.errors.add(path + ".cell", f"cell {cell.label()} holds a ramp")
                continue
            if cell.house is not None:
                self.errors.add(path + ".cell", f"cell {cell.label()} already holds a house")
                continue
            house = {"cell": cell, "door": door, "coins": coins, "health": health,
                     "troops": troops, "index": len(self.houses) + 1}
            cell.house = house
            self.houses.append(house)
        if not self.houses and not any(f.startswith("houses") for f, _ in self.errors.items):
            self.errors.add("houses", "an island needs at least one house to defend")
        for i, h in enumerate(self.houses):
            cell, door = h["cell"], h["door"]
            if door is None:
                continue
            front = self.neighbour(cell, door)
            if (front is None or not front.standable or
                    not same(self.edge_height(front, OPPOSITE[door]), self.top(cell))):
                self.errors.add(f"houses[{i}].door", f"the door of the house on {cell.label()} "
                                                     f"must open {door} onto a free cell at its "
                                                     f"own height")

    # --- waves ----------------------------------------------------------------------

    def parse_waves(self, items):
        waves = []
        if not items and not any(f.startswith("waves") for f, _ in self.errors.items):
            self.errors.add("waves", "an island needs at least one wave")
        keys = {"attacker", "quantity", "delay", "boatSpeed", "land", "side", "angle",
                "distance", "dockOffset", "waitOtherTeam", "final"}
        for i, w in items:
            path = f"waves[{i}]"
            self.rd.keys(w, keys, path)
            attacker = w.get("attacker", "Militia")
            if isinstance(attacker, str) and attacker in ATTACKERS:
                attacker = ATTACKERS[attacker]
            elif not (is_int(attacker) and attacker in ATTACKERS.values()):
                self.errors.add(path + ".attacker", f"{json.dumps(attacker)} is not an attacker "
                                                    f"kind ({', '.join(ATTACKERS)})")
                attacker = None
            wave = {
                "attacker": attacker,
                "quantity": self.rd.number(w, "quantity", path, None, 1, 12, integer=True),
                "delay": self.rd.number(w, "delay", path, 1, 0, 3600),
                "speed": self.rd.number(w, "boatSpeed", path, 10, 0.5, 1000),
                "wait": self.rd.number(w, "waitOtherTeam", path, 0, 0, 3600),
                "final": self.rd.boolean(w, "final", path, False),
            }
            angle = self.rd.number(w, "angle", path, 0, -60, 60)
            distance = self.rd.number(w, "distance", path, 30, 10, 200)
            offset = self.rd.number(w, "dockOffset", path, 2.5, 1.5, 4.0)
            side = self.rd.direction(w, "side", path, "")
            land = self.cell_ref(w.get("land"), path + ".land") if "land" in w else None
            if "land" not in w:
                self.errors.add(path + ".land", "missing: the beach cell the boat lands on")
            if land is None or None in (angle, distance, offset) or side is None:
                waves.append(wave)
                continue
            if land.kind != "beach" or land.house is not None:
                self.errors.add(path + ".land", f"cell {land.label()} is not a free beach cell")
                waves.append(wave)
                continue
            sea_sides = [d for d in DIRS if self.is_sea(self.neighbour(land, d))]
            if not side:
                if len(sea_sides) != 1:
                    self.errors.add(path + ".side", f"the beach cell {land.label()} has "
                                    f"{len(sea_sides)} sea sides; say which the boat lands on")
                    waves.append(wave)
                    continue
                side = sea_sides[0]
            elif side not in sea_sides:
                self.errors.add(path + ".side", f"the {side} side of {land.label()} is not sea")
                waves.append(wave)
                continue
            wave["land"] = land
            wave["dock"], wave["depart"] = self.course(land, side, angle, distance, offset)
            self.check_course(wave, path)
            waves.append(wave)
        return waves

    @staticmethod
    def is_sea(cell):
        return cell is None or cell.kind == "sea"

    def course(self, land, side, angle, distance, offset):
        cx, cz = self.centre(land)
        dx, dz = DIRS[side]
        dock = (cx + dx * (CELL / 2 + offset), cz + dz * (CELL / 2 + offset))
        a = math.radians(angle)
        # Turned about the vertical axis as the engine turns yaw (+ turns +z towards +x).
        ox = dx * math.cos(a) + dz * math.sin(a)
        oz = -dx * math.sin(a) + dz * math.cos(a)
        depart = (dock[0] + ox * distance, dock[1] + oz * distance)
        return dock, depart

    def cell_at_point(self, x, z):
        col = math.floor((x - self.ox) / CELL)
        row = self.rows - 1 - math.floor((z - self.oz) / CELL)
        return self.at(col, row)

    def check_course(self, wave, path):
        (ax, az), (cx, cz) = wave["depart"], wave["dock"]
        length = math.hypot(cx - ax, cz - az)
        ux, uz = (cx - ax) / length, (cz - az) / length
        end = length + DOCK_EXCEED
        steps = int(end / 0.25) + 1
        for k in range(steps + 1):
            t = min(k * 0.25, end)
            for side in (-BOAT_HALF_WIDTH, 0.0, BOAT_HALF_WIDTH):
                x = ax + ux * t - uz * side
                z = az + uz * t + ux * side
                cell = self.cell_at_point(x, z)
                if not self.is_sea(cell):
                    self.errors.add(path, f"the boat's course to {wave['land'].label()} runs "
                                          f"over land at cell {cell.label()}; change angle or "
                                          f"land")
                    return

    # --- ground checks --------------------------------------------------------------

    def check_ground(self):
        if any(f.startswith(("map", "ramps", "houses")) for f, _ in self.errors.items):
            return
        cells = [c for c in self.all_cells() if c.standable]
        for cell in cells:
            for d in ("right", "back"):
                other = self.neighbour(cell, d)
                if other is None or not other.standable:
                    continue
                diff = abs(self.area_height(cell) - self.area_height(other))
                if diff > MAX_AREA_STEP + 1e-6:
                    self.errors.add("map", f"cells {cell.label()} and {other.label()} differ by "
                                           f"{r4(diff)} units in height; neighbouring areas may "
                                           f"differ by at most {MAX_AREA_STEP}")
        landings = [w["land"] for w in self.waves if "land" in w]
        if not landings:
            return
        seen = {id(c): c for c in landings}
        todo = list(landings)
        while todo:
            cell = todo.pop()
            for d in DIRS:
                other = self.neighbour(cell, d)
                if other is None or id(other) in seen:
                    continue
                h = self.edge_height(cell, d)
                if same(h, self.edge_height(other, OPPOSITE[d])):
                    seen[id(other)] = other
                    todo.append(other)
        for cell in cells:
            if id(cell) not in seen:
                self.errors.add("map", f"cell {cell.label()} cannot be reached on foot from the "
                                       f"landing beach; add a ramp")

    # --- areas, reward, camera, weather, props --------------------------------------

    def parse_starts(self, desc):
        starts = []
        v = desc.get("startAreas")
        if not isinstance(v, list):
            self.errors.add("startAreas", "missing: a list of cells, one per deploy slot")
            return starts
        for i, ref in enumerate(v):
            field = f"startAreas[{i}]"
            cell = self.cell_ref(ref, field)
            if cell is None:
                continue
            if not cell.standable:
                what = "sea" if not cell.land else "a house"
                self.errors.add(field, f"cell {cell.label()} is {what}, not a gather area")
            elif cell in starts:
                self.errors.add(field, f"cell {cell.label()} is listed twice")
            else:
                starts.append(cell)
        if len(v) < 4:
            self.errors.add("startAreas", f"expected at least 4 start areas (one per deploy "
                                          f"slot), found {len(v)}")
        return starts

    def parse_facing(self, items):
        facing = {}
        for i, f in items:
            path = f"facing[{i}]"
            self.rd.keys(f, {"cell", "dir"}, path)
            cell = self.cell_ref(f.get("cell"), path + ".cell")
            d = self.rd.direction(f, "dir", path)
            if cell is None or d is None:
                continue
            if not cell.standable:
                self.errors.add(path + ".cell", f"cell {cell.label()} has no gather area")
                continue
            facing[id(cell)] = d
        return facing

    def parse_reward(self, rec):
        rd = self.rd
        rd.keys(rec, {"type", "gems", "item", "commander"}, "reward")
        kind = rec.get("type", "None")
        if kind not in REWARD_TYPES:
            self.errors.add("reward.type", f"expected one of {', '.join(REWARD_TYPES)}, found "
                                           f"{json.dumps(kind)}")
            kind = "None"
        gems = rd.number(rec, "gems", "reward", 0, 0, 100000, integer=True)
        item = rd.number(rec, "item", "reward", 0, integer=True)
        commander = rd.number(rec, "commander", "reward", 1000, integer=True)
        if item is not None and item not in ITEMS:
            self.errors.add("reward.item", f"{item} is not an item")
        if commander is not None and commander not in COMMANDERS:
            self.errors.add("reward.commander", f"{commander} is not a commander")
        if kind == "Gem" and not gems:
            self.errors.add("reward.gems", "a gem reward needs a quantity above 0")
        return {"_type": REWARD_TYPES[kind], "_gemQuantity": gems or 0, "_itemID": item or 0,
                "_commanderID": commander or 1000}

    def land_bounds(self):
        land = [c for c in self.all_cells() if c.land]
        xs = [self.corner(c)[0] for c in land]
        zs = [self.corner(c)[1] for c in land]
        return min(xs), max(xs) + CELL, min(zs), max(zs) + CELL

    def parse_camera(self, rec):
        self.rd.keys(rec, {"center", "radius"}, "camera")
        x0, x1, z0, z1 = self.land_bounds()
        centre = self.rd.floats(rec, "center", "camera", 2, [(x0 + x1) / 2, (z0 + z1) / 2])
        # The middle zoom (1.5 x radius x sin 38) then shows the whole island with sea around.
        radius = self.rd.number(rec, "radius", "camera", max(x1 - x0, z1 - z0) / 2, 5, 200)
        return centre, radius

    def parse_weather(self, rec):
        self.rd.keys(rec, {"fog", "color"}, "weather")
        fog = self.rd.number(rec, "fog", "weather", 0, 0, 3, integer=True)
        color = self.rd.floats(rec, "color", "weather", 4, [1, 1, 1, 1])
        if color and not all(0 <= v <= 1 for v in color):
            self.errors.add("weather.color", "expected r, g, b, a from 0 to 1")
        return fog, color

    def parse_props(self, items):
        props = []
        for i, p in items:
            path = f"props[{i}]"
            self.rd.keys(p, {"kind", "cell", "at", "rotation", "scale"}, path)
            kind = self.rd.string(p, "kind", path)
            if kind is not None and kind not in ("tree", "rock", "bush"):
                self.errors.add(path + ".kind", f"expected tree, rock or bush, found \"{kind}\"")
                kind = None
            cell = self.cell_ref(p.get("cell"), path + ".cell")
            at = self.rd.floats(p, "at", path, 2, [CELL / 2, CELL / 2])
            if at and not all(0 <= v <= CELL for v in at):
                self.errors.add(path + ".at", f"expected a place inside the cell, 0 to {CELL}")
            rot = self.rd.number(p, "rotation", path, 0, -360, 360)
            scale = self.rd.number(p, "scale", path, 1, 0.2, 5)
            if kind and cell and at:
                props.append((kind, cell, at, rot, scale))
        return props


# --- scene writing ------------------------------------------------------------------


def obj(name, position=None, rotation=None, scale=None, layer=None, components=None,
        children=None, oid=None, active=None):
    o = {}
    if oid:
        o["id"] = oid
    o["name"] = name
    if layer:
        o["layer"] = layer
    if active is False:
        o["active"] = False
    if position is not None:
        o["position"] = vec(*position)
    if rotation is not None:
        o["rotation"] = vec(*rotation)
    if scale is not None:
        o["scale"] = vec(*scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(primitive, color=None, material=None, shadows=True, receive_shadows=True):
    c = {"type": "MeshRenderer", "mesh": primitive}
    if material:
        c["material"] = material
    if color:
        c["color"] = vec(*color)
    c["castShadows"] = shadows
    if not receive_shadows:
        c["receiveShadows"] = False
    return c


def box_collider(center, size, walkable=False, trigger=False, query_only=False):
    c = {"type": "BoxCollider", "isTrigger": trigger, "walkable": walkable,
         "center": vec(*center), "size": vec(*size)}
    if query_only:
        c["queryOnly"] = True
    return c


def quad_collider(corners):
    """A walkable quad (four corners in order round the edge), wound to face up."""
    a, b, c, _ = corners
    ab = [b[i] - a[i] for i in range(3)]
    ac = [c[i] - a[i] for i in range(3)]
    up = ab[2] * ac[0] - ab[0] * ac[2]
    order = [0, 1, 2, 0, 2, 3] if up > 0 else [0, 2, 1, 0, 3, 2]
    return {"type": "MeshCollider", "walkable": True,
            "vertices": [vec(*p) for p in corners], "indices": order}


class SceneWriter:
    def __init__(self, isl, island_id):
        self.isl = isl
        self.id = island_id

    def grass(self, cell):
        shades = GRASS[min(cell.level, len(GRASS) - 1)]
        return shades[(cell.col + 2 * cell.row) % 2]

    def ground(self, cell):
        isl = self.isl
        top = isl.top(cell)
        cx, cz = isl.centre(cell)
        children = []
        if top - TOP_SLAB > isl.sea_level + 0.05:
            h = top - TOP_SLAB - ROCK_BOTTOM
            children.append(obj("Rock", (0, ROCK_BOTTOM + h / 2, 0), scale=(CELL, h, CELL),
                                layer=LAYER_MAP,
                                components=[mesh("box", COLORS["rock"], shadows=False)]))
        surface = COLORS["sand"] if cell.kind == "beach" else self.grass(cell)
        if cell.ramp:
            surface = COLORS["path"]
        children.append(obj("Top", (0, top - TOP_SLAB / 2, 0), scale=(CELL, TOP_SLAB, CELL),
                            layer=LAYER_MAP, components=[mesh("box", surface, shadows=False)]))
        if cell.ramp:
            children += self.ramp(cell, top)
        if cell.kind == "beach":
            for d in DIRS:
                if isl.is_sea(isl.neighbour(cell, d)):
                    children += self.shore(d)
        return obj(f"Cell-{cell.col}-{cell.row}", (cx, 0, cz), layer=LAYER_MAP,
                   components=[box_collider((0, (top + GROUND_BOTTOM) / 2, 0),
                                            (CELL, top - GROUND_BOTTOM, CELL), walkable=True)],
                   children=children)

    def ramp(self, cell, top):
        s = self.isl.step
        slope = math.degrees(math.atan2(s, CELL))
        length = math.hypot(s, CELL)
        h = CELL / 2
        # Corners of the slope in cell space, turned so the ramp rises towards cell.ramp.
        local = [(-h, top, -h), (h, top, -h), (h, top + s, h), (-h, top + s, h)]
        yaw = math.radians(YAW[cell.ramp])
        world = [(x * math.cos(yaw) + z * math.sin(yaw), y, -x * math.sin(yaw) + z * math.cos(yaw))
                 for x, y, z in local]
        frame = obj("Ramp", (0, top, 0), (0, YAW[cell.ramp], 0), layer=LAYER_MAP, children=[
            obj("Wedge", (0, s / 2, 0), scale=(CELL, s, CELL), layer=LAYER_MAP,
                components=[mesh("ramp", COLORS["rock_dark"], shadows=False)]),
            obj("Path", (0, s / 2 + 0.05, 0), (-slope, 0, 0), (CELL * 0.7, 0.1, length),
                layer=LAYER_MAP, components=[mesh("box", COLORS["path"], shadows=False)]),
        ])
        return [frame, obj("RampGround", layer=LAYER_MAP, components=[quad_collider(world)])]

    def shore(self, d):
        dx, dz = DIRS[d]
        h = CELL / 2
        # The wedge's high end (+z) faces back to the beach.
        mid = h + SHORE_LENGTH / 2
        wedge = obj(f"Shore-{d}", (dx * mid, -SHORE_DEPTH / 2, dz * mid), (0, YAW[OPPOSITE[d]], 0),
                    (CELL, SHORE_DEPTH, SHORE_LENGTH), layer=LAYER_MAP,
                    components=[mesh("ramp", COLORS["wet_sand"], shadows=False)])
        # Along the edge: the perpendicular of d.
        px, pz = -dz, dx
        far = h + SHORE_LENGTH
        corners = [(dx * h + px * h, 0, dz * h + pz * h), (dx * h - px * h, 0, dz * h - pz * h),
                   (dx * far - px * h, -SHORE_DEPTH, dz * far - pz * h),
                   (dx * far + px * h, -SHORE_DEPTH, dz * far + pz * h)]
        return [wedge, obj(f"ShoreGround-{d}", layer=LAYER_MAP, components=[quad_collider(corners)])]

    def arrow(self, cell):
        isl = self.isl
        if id(cell) in isl.facing:
            return DIRS[isl.facing[id(cell)]]
        docks = [w["dock"] for w in isl.waves if "dock" in w]
        cx, cz = isl.centre(cell)
        mx = sum(p[0] for p in docks) / len(docks) - cx
        mz = sum(p[1] for p in docks) / len(docks) - cz
        if abs(mx) > abs(mz):
            return (1, 0) if mx > 0 else (-1, 0)
        return (0, 1) if mz > 0 else (0, -1)

    def area(self, cell):
        isl = self.isl
        x, z = isl.corner(cell)
        y = isl.area_height(cell)
        aid = f"area-{cell.col}-{cell.row}"
        ax, az = self.arrow(cell)
        tilt = (0, 0, 0)
        stretch = (1, 1)
        lift = 0.05  # above the ground, clear of depth fighting
        if cell.ramp:
            lift = 0.16  # above the path laid on the ramp
            slope = math.degrees(math.atan2(isl.step, CELL))
            k = math.hypot(isl.step, CELL) / CELL
            tilt = {"forward": (-slope, 0, 0), "back": (slope, 0, 0), "right": (0, 0, slope),
                    "left": (0, 0, -slope)}[cell.ramp]
            stretch = (k, 1) if cell.ramp in ("left", "right") else (1, k)
        size = CELL * 0.94  # a thin gap keeps neighbouring squares apart on screen
        return obj(f"Area-{cell.col}-{cell.row}", (x, y, z), oid=aid, active=False, components=[
            {"type": "GatherArea", "_arrow": vec(ax, 0, az), "_renderer": aid + "-square",
             "_tweenDuration": 0.25}], children=[
            obj("Square", (CELL / 2, lift, CELL / 2), tilt, (size * stretch[0], 1, size * stretch[1]),
                oid=aid + "-square",
                components=[mesh("plane", material="materials/gather-area.material.json",
                                 shadows=False)]),
            obj("Tap", (CELL / 2, lift, CELL / 2), tilt, components=[
                box_collider((0, 0, 0), (CELL * stretch[0], 0.1, CELL * stretch[1]),
                             trigger=True, query_only=True)]),
        ])

    def house(self, h):
        isl = self.isl
        cell = h["cell"]
        cx, cz = isl.centre(cell)
        hid = f"house-{h['index']}"
        S = HOUSE_SCALE
        # Points on the walls and roof of the scaled model, nearest the door first.
        burn = [(-0.9, 1.4, -1.47), (0.9, 1.9, -1.47), (-1.78, 1.5, 0.4), (1.78, 1.5, -0.4),
                (-0.8, 1.7, 1.47), (0.8, 1.2, 1.47), (-0.8, 3.1, -0.8), (0.8, 3.1, 0.8)]
        burn_objs = [obj(f"Burn-{i}", p, oid=f"{hid}-burn-{i}") for i, p in enumerate(burn)]
        ruined = obj("BodyDestroyed", oid=hid + "-destroyed", active=False, children=[
            obj("Scorch", (0, 0.02, 0), scale=(3.8, 0.04, 3.4),
                components=[mesh("box", COLORS["scorch"], shadows=False)]),
            obj("Rubble", (0, 0.3, 0), (0, 12, 0), (3.0, 0.6, 2.6),
                components=[mesh("box", COLORS["rubble"])]),
            obj("WallStump", (-1.1, 0.8, 0.9), (0, 0, 6), (0.9, 1.6, 0.35),
                components=[mesh("box", COLORS["plaster_burnt"])]),
            obj("WallCorner", (1.3, 0.6, -0.6), (0, -8, 0), (0.35, 1.2, 1.3),
                components=[mesh("box", COLORS["plaster_burnt"])]),
            obj("Beam", (0.3, 0.85, -0.2), (0, 30, 32), (2.6, 0.18, 0.18),
                components=[mesh("box", COLORS["charcoal"])]),
        ])
        return obj(f"House-{h['index']}", (cx, isl.top(cell), cz), (0, YAW[OPPOSITE[h["door"]]], 0),
                   layer=LAYER_MAP, oid=hid, components=[{
                       "type": "House", "_door": hid + "-door", "_recoverTxt": hid + "-label",
                       "_bodyNormal": hid + "-normal", "_bodyDestroyed": hid + "-destroyed",
                       "_coinReward": h["coins"], "_totalHealth": r4(h["health"]),
                       "_burnPoints": [o["id"] for o in burn_objs],
                       "_houseDestroyRecoverTroopCount": h["troops"]}],
                   children=[
                       obj("BodyNormal", scale=(S, S, S), layer=LAYER_MAP, oid=hid + "-normal",
                           components=[{"type": "ModelRenderer",
                                        "model": "models/house.model.json"}]),
                       ruined,
                       obj("Body", layer=LAYER_MAP, components=[
                           box_collider((0, 1.8, 0), (3.6, 3.8, 3.2))]),
                       # In front of the door (the model's -z side).
                       obj("Door", (0, 0.9, -2.1), layer=LAYER_DOOR, oid=hid + "-door",
                           components=[box_collider((0, 0, 0), (1.2, 2.0, 1.2), trigger=True)]),
                       obj("RecoverTxt", (0, 4.6, 0), oid=hid + "-label", components=[
                           {"type": "TextLabel", "text": "", "color": [1, 1, 1, 1],
                            "height": 0.9, "billboard": True}]),
                   ] + burn_objs)

    def prop(self, kind, cell, at, rot, scale):
        isl = self.isl
        x, z = isl.corner(cell)
        y = isl.top(cell) if cell.land else isl.sea_level - 0.3
        pos = (x + at[0], y, z + at[1])
        s = (scale, scale, scale)
        name = f"{kind.capitalize()}-{cell.col}-{cell.row}"
        if kind == "tree":
            return obj(name, pos, (0, rot, 0), s,
                       components=[{"type": "ModelRenderer", "model": "models/tree.model.json"}])
        if kind == "bush":
            return obj(name, pos, (0, rot, 0), s, children=[
                obj("Leaves", (0, 0.35, 0), scale=(1.3, 0.8, 1.1),
                    components=[mesh("sphere", COLORS["bush"])]),
                obj("Leaves2", (0.5, 0.25, 0.3), scale=(0.8, 0.6, 0.8),
                    components=[mesh("sphere", GRASS[0][1])]),
            ])
        return obj(name, pos, (0, rot, 0), s, children=[
            obj("Stone", (0, 0.35, 0), (8, 20, 5), (1.6, 1.1, 1.3),
                components=[mesh("box", COLORS["rock"])]),
            obj("Stone2", (0.9, 0.2, 0.5), (-6, 50, 10), (0.9, 0.7, 0.8),
                components=[mesh("box", COLORS["rock_dark"])]),
            obj("Stone3", (-0.7, 0.15, 0.7), (0, -25, -8), (0.7, 0.5, 0.6),
                components=[mesh("box", COLORS["rock"])]),
        ])

    def write(self):
        isl = self.isl
        land = [c for c in isl.all_cells() if c.land]
        areas = [c for c in land if c.standable]
        centre, radius = isl.camera
        fog, fog_color = isl.weather
        gx, gz = (isl.ox + isl.cols * CELL / 2, isl.oz + isl.rows * CELL / 2)
        island = {
            "type": "Island", "_name": isl.name,
            "_cameraAdjust": {"_center": vec(centre[0], 20, centre[1]), "_islandRadius": r4(radius)},
            "_weatherConfig": {"_fogID": fog, "_fogColor": vec(*fog_color)},
            "startAreas": [f"area-{c.col}-{c.row}" for c in isl.starts],
            "gatherAreas": [f"area-{c.col}-{c.row}" for c in areas],
            "houses": [f"house-{h['index']}" for h in isl.houses],
            "sea": "sea",
            "wavesConfig": "waves",
        }
        waves = [{
            "isFinal": w["final"], "delay": r4(w["delay"]), "attackerId": w["attacker"],
            "quantity": w["quantity"], "boatSpeed": r4(w["speed"]),
            "departureLocation": vec(w["depart"][0], isl.sea_level, w["depart"][1]),
            "dockingLocation": vec(w["dock"][0], isl.sea_level, w["dock"][1]),
            "waitOtherTeam": r4(w["wait"]),
        } for w in isl.waves]
        sea_size = max(160.0, 10 * radius)
        children = [
            obj("Ground", layer=LAYER_MAP, children=[self.ground(c) for c in land]),
            obj("Areas", children=[self.area(c) for c in areas]),
            obj("Houses", layer=LAYER_MAP, children=[self.house(h) for h in isl.houses]),
        ]
        if isl.props:
            children.append(obj("Props", children=[self.prop(*p) for p in isl.props]))
        children += [
            obj("Sea", (gx, isl.sea_level, gz), scale=(sea_size, 1, sea_size), layer=LAYER_MAP,
                oid="sea", components=[
                    # The sea fills most of the screen, so every per-pixel step counts on a
                    # software renderer: no shadow lookup (boat shadows nobody misses on
                    # moving water), and no lighting: the sun's light on a flat plane is the
                    # same everywhere, so the material carries it baked in (see the sun).
                    mesh("plane", material="materials/island-sea.material.json", shadows=False,
                         receive_shadows=False),
                    {"type": "SeaDrift"},
                    box_collider((0, -SEA_THICKNESS / 2, 0), (1, SEA_THICKNESS, 1))]),
            obj("Waves", oid="waves", components=[
                {"type": "WavesConfig", "_reward": isl.reward, "waveConfigs": waves}]),
        ]
        # The sun comes from behind the battle camera's starting shoulder (the camera
        # starts south-east of the island, looking north-west). The unlit island sea
        # material bakes this light on a flat surface: ambient + colour * intensity *
        # sin(50 degrees) = (1.189, 1.189, 1.2); change the two together.
        sun = obj("Sun", (centre[0], 30, centre[1]), (50, -30, 0), components=[
            {"type": "DirectionalLight", "color": [1, 0.97, 0.9, 1], "intensity": 0.9,
             "ambientColor": [0.5, 0.52, 0.58, 1], "shadows": True, "shadowStrength": 0.6}])
        return {"name": "Island-" + self.id,
                "objects": [obj("Island", oid="island", components=[island], children=children),
                            sun]}


def load(path, errors):
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        errors.add("", f"cannot read: {e.strerror}")
        return None
    try:
        desc = json.loads(text)
    except json.JSONDecodeError as e:
        errors.add("", f"line {e.lineno}, column {e.colno}: {e.msg}")
        return None
    if not isinstance(desc, dict):
        errors.add("", "expected an object")
        return None
    return desc


def build(path):
    """The scene for the description at path, or None with the problems reported."""
    errors = Errors(path)
    desc = load(path, errors)
    scene = None
    if desc is not None:
        base = os.path.basename(path)
        if not base.endswith(".island.json"):
            errors.add("", "an island description is named <id>.island.json")
        island_id = base[:-len(".island.json")]
        try:
            isl = Island(desc, errors)
            if not errors.items:
                scene = SceneWriter(isl, island_id).write()
        except Refused:
            pass
    if errors.items:
        errors.report()
        return None
    return scene


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--in", dest="src", required=True, help="the island description")
    ap.add_argument("--out", required=True, help="the scene file to write")
    args = ap.parse_args()
    scene = build(args.src)
    if scene is None:
        sys.exit(1)
    text = json.dumps(scene, indent=1, ensure_ascii=False) + "\n"
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    tmp = args.out + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, args.out)


if __name__ == "__main__":
    main()
