#!/usr/bin/env python3
"""Writes the SVG sources of the campaign sea charts the map screen shows behind its
island buttons:

    content/sprites/charts/Chart-{campaign}.svg   one per campaign (0, 1, ...), packed by
                                                   the build into "sprites/charts.json"

A chart covers the campaign's whole scrolling map: CHART_WIDTH x CHART_HEIGHT canvas
units of tools/ui_layouts/map_deploy.py, the chart's middle at the map's middle, drawn at
PIXELS_PER_UNIT. Each island is drawn where its button stands, at the size the button
shows the island's picture (tools/make_ui_sprites.py), from the ground the island scene
is built of: the land cells of its description as tools/make_island.py reads them, with
the shore that runs out under the water from every beach edge. Around the ground lie
shoals and a depth line, and the routes of the campaign are pencilled in as dashed
courses; a compass rose, a grid and a few reefs away from islands and routes make the
rest of the chart.

Every land cell is one <rect data-cell="COL ROW"> inside <g id="island-{id}">, so the
placement can be checked against the layout.

    python3 tools/make_sea_chart.py           rewrite the folder (stale SVGs removed)
    python3 tools/make_sea_chart.py --check   exit 1 when a file differs from what the
                                              inputs give now
Standard library only; the output depends only on the inputs.
"""
import argparse
import importlib.util
import math
import os
import random
import sys

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(TOOLS, ".."))
CONTENT = os.path.join(ROOT, "content")


def load_module(name, path):
    found = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


make_island = load_module("make_island", os.path.join(TOOLS, "make_island.py"))
sprites = load_module("make_ui_sprites", os.path.join(TOOLS, "make_ui_sprites.py"))
layout = load_module("map_deploy", os.path.join(TOOLS, "ui_layouts", "map_deploy.py"))

PIXELS_PER_UNIT = 0.75  # a background: three quarters of the canvas resolution is plenty

SEA_DEEP = "#1f4661"
SEA_MID = "#295a78"
DEPTH_LINE = "#8fbfd4"
SHOAL = "#3f7f99"
SHALLOW = "#5f9fb3"
SHORE = "#b9a97c"
LAND = "#d9c896"
LAND_EDGE = "#7d6b46"
INK = "#e6f0f4"


def fail(msg):
    sys.stderr.write("make_sea_chart: " + msg + "\n")
    sys.exit(1)


def read_island(iid):
    path = os.path.join(CONTENT, "islands", iid + ".island.json")
    errors = make_island.Errors(path)
    desc = make_island.load(path, errors)
    isl = None
    if desc is not None:
        try:
            isl = make_island.Island(desc, errors)
        except make_island.Refused:
            pass
    if errors.items or isl is None:
        errors.report()
        fail(f"{path}: the island scene cannot be built from it")
    return isl


class Placement:
    """Where one island's grid lies on the chart, in canvas units, y down from the top."""

    def __init__(self, isl, pos):
        cell = (sprites.MAP_WIDTH - 2 * sprites.MAP_PAD) / isl.cols
        pic_w = sprites.MAP_WIDTH
        pic_h = round(2 * sprites.MAP_PAD + cell * isl.rows)
        # The button's image keeps the picture's aspect inside the button's square.
        s = min(layout.ISLAND_BUTTON_SIZE / pic_w, layout.ISLAND_BUTTON_SIZE / pic_h)
        cx = pos[0]
        cy = layout.CHART_HEIGHT / 2 - pos[1]
        self.cell = cell * s
        self.x0 = cx - pic_w * s / 2 + sprites.MAP_PAD * s
        self.y0 = cy - pic_h * s / 2 + sprites.MAP_PAD * s

    def rect(self, col, row, grow=0.0):
        return (self.x0 + col * self.cell - grow, self.y0 + row * self.cell - grow,
                self.cell + 2 * grow, self.cell + 2 * grow)


def f1(v):
    return f"{v:.1f}"


def cells_layer(isl, place, grow, colour, radius):
    out = []
    for cell in isl.all_cells():
        if cell.land:
            x, y, w, h = place.rect(cell.col, cell.row, grow)
            out.append(f'<rect x="{f1(x)}" y="{f1(y)}" width="{f1(w)}" height="{f1(h)}" '
                       f'rx="{f1(radius)}" fill="{colour}"/>')
    return out


def shore_aprons(isl, place):
    """The sand that slopes out under the water from each beach edge facing the sea."""
    out = []
    reach = place.cell * make_island.SHORE_LENGTH / make_island.CELL
    for cell in isl.all_cells():
        if cell.kind != "beach":
            continue
        x, y, w, h = place.rect(cell.col, cell.row)
        for d, (dx, dz) in make_island.DIRS.items():
            if not make_island.Island.is_sea(isl.neighbour(cell, d)):
                continue
            if dx:
                ax, ay, aw, ah = (x + w if dx > 0 else x - reach), y, reach, h
            else:  # rows run from +z down the picture
                ax, ay, aw, ah = x, (y - reach if dz > 0 else y + h), w, reach
            out.append(f'<rect x="{f1(ax)}" y="{f1(ay)}" width="{f1(aw)}" height="{f1(ah)}" '
                       f'rx="{f1(reach / 3)}" fill="{SHORE}"/>')
    return out


def island_group(iid, isl, place):
    c = place.cell
    land = []
    for cell in isl.all_cells():
        if cell.land:
            x, y, w, h = place.rect(cell.col, cell.row)
            land.append(f'<rect data-cell="{cell.col} {cell.row}" x="{x:.2f}" y="{y:.2f}" '
                        f'width="{w + 0.4:.2f}" height="{h + 0.4:.2f}" fill="{LAND}"/>')
    body = (cells_layer(isl, place, c * 1.1, SHOAL, c * 0.9)
            + cells_layer(isl, place, c * 0.55, SHALLOW, c * 0.6)
            + shore_aprons(isl, place)
            + cells_layer(isl, place, 1.2, LAND_EDGE, 0)
            + land)
    return [f'<g id="island-{iid}">'] + ["  " + b for b in body] + ["</g>"]


def depth_line(isl, place):
    """A dashed sounding line a little way out from the shoals."""
    c = place.cell
    out = []
    for cell in isl.all_cells():
        if cell.land:
            x, y, w, h = place.rect(cell.col, cell.row, c * 1.6)
            out.append(f'<rect x="{f1(x)}" y="{f1(y)}" width="{f1(w)}" height="{f1(h)}" rx="{f1(c * 1.3)}" '
                       f'fill="none" stroke="{DEPTH_LINE}" stroke-opacity="0.22" stroke-width="1.5" '
                       f'stroke-dasharray="6 5"/>')
    return out


def compass(cx, cy, r):
    out = [f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="{INK}" stroke-opacity="0.35" stroke-width="2"/>',
           f'<circle cx="{cx}" cy="{cy}" r="{r * 0.78}" fill="none" stroke="{INK}" stroke-opacity="0.2" '
           f'stroke-width="1.5" stroke-dasharray="3 4"/>']
    for k in range(16):
        a = math.radians(k * 22.5)
        length = r * (1.0 if k % 4 == 0 else 0.62 if k % 2 == 0 else 0.4)
        width = r * (0.16 if k % 4 == 0 else 0.1)
        tip = (cx + math.sin(a) * length, cy - math.cos(a) * length)
        left = (cx + math.sin(a - math.pi / 2) * width, cy - math.cos(a - math.pi / 2) * width)
        right = (cx + math.sin(a + math.pi / 2) * width, cy - math.cos(a + math.pi / 2) * width)
        shade = INK if k % 2 == 0 else "#9fc2d1"
        out.append(f'<polygon points="{f1(left[0])},{f1(left[1])} {f1(tip[0])},{f1(tip[1])} '
                   f'{f1(right[0])},{f1(right[1])}" fill="{shade}" fill-opacity="0.55"/>')
    n = (cx, cy - r - 16)
    out.append(f'<path d="M{f1(n[0] - 7)} {f1(n[1] + 8)} V{f1(n[1] - 8)} L{f1(n[0] + 7)} {f1(n[1] + 8)} '
               f'V{f1(n[1] - 8)}" fill="none" stroke="{INK}" stroke-opacity="0.6" stroke-width="2.5"/>')
    return out


def distance_to_segment(p, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(p[0] - ax - t * dx, p[1] - ay - t * dy)


def reefs(index, centres, routes, compass_at):
    """A few rocks awash, kept clear of the islands, the routes and the compass."""
    rng = random.Random(1000 + index)
    out, placed = [], []
    tries = 0
    while len(placed) < 14 and tries < 2000:
        tries += 1
        p = (rng.uniform(40, layout.CHART_WIDTH - 40), rng.uniform(40, layout.CHART_HEIGHT - 40))
        if any(math.hypot(p[0] - c[0], p[1] - c[1]) < 150 for c in centres):
            continue
        if any(distance_to_segment(p, centres[a], centres[b]) < 60 for a, b in routes):
            continue
        if math.hypot(p[0] - compass_at[0], p[1] - compass_at[1]) < 110:
            continue
        if any(math.hypot(p[0] - q[0], p[1] - q[1]) < 120 for q in placed):
            continue
        placed.append(p)
        for k in range(rng.randint(2, 4)):
            x = p[0] + rng.uniform(-14, 14)
            y = p[1] + rng.uniform(-8, 8)
            out.append(f'<ellipse cx="{f1(x)}" cy="{f1(y)}" rx="{f1(rng.uniform(3, 6))}" ry="{f1(rng.uniform(2, 4))}" '
                       f'fill="{SHALLOW}" stroke="{DEPTH_LINE}" stroke-opacity="0.5" stroke-width="1"/>')
        out.append(f'<text x="{f1(p[0])}" y="{f1(p[1] + 4)}" font-family="serif" font-size="11" '
                   f'text-anchor="middle" fill="{INK}" fill-opacity="0.4">+</text>')
    return out


def chart(index, campaign):
    w, h = layout.CHART_WIDTH, layout.CHART_HEIGHT
    islands = [(iid, read_island(iid)) for iid in campaign["islands"]]
    if len(campaign["positions"]) != len(islands):
        fail(f"campaign {index}: {len(islands)} islands but {len(campaign['positions'])} positions")
    places = [Placement(isl, pos) for (_, isl), pos in zip(islands, campaign["positions"])]
    centres = [(x, h / 2 - y) for x, y in campaign["positions"]]
    compass_at = (w - 150, h - 130) if index % 2 == 0 else (150, h - 130)

    body = [f'<defs><linearGradient id="sea{index}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{SEA_MID}"/><stop offset="1" stop-color="{SEA_DEEP}"/></linearGradient></defs>',
            f'<rect width="{w}" height="{h}" fill="url(#sea{index})"/>']
    for x in range(100, w, 200):
        body.append(f'<line x1="{x}" y1="0" x2="{x}" y2="{h}" stroke="{INK}" stroke-opacity="0.07" stroke-width="1.5"/>')
    for y in range(100, h, 200):
        body.append(f'<line x1="0" y1="{y}" x2="{w}" y2="{y}" stroke="{INK}" stroke-opacity="0.07" stroke-width="1.5"/>')
    for k in range(16):  # rhumb lines out of the compass
        a = math.radians(k * 22.5)
        body.append(f'<line x1="{compass_at[0]}" y1="{compass_at[1]}" x2="{f1(compass_at[0] + math.sin(a) * 2600)}" '
                    f'y2="{f1(compass_at[1] - math.cos(a) * 2600)}" stroke="{INK}" stroke-opacity="0.05" '
                    f'stroke-width="1"/>')
    body += reefs(index, centres, campaign["routes"], compass_at)
    for (iid, isl), place in zip(islands, places):
        body += depth_line(isl, place)
    for a, b in campaign["routes"]:
        (x0, y0), (x1, y1) = centres[a], centres[b]
        body.append(f'<line x1="{f1(x0)}" y1="{f1(y0)}" x2="{f1(x1)}" y2="{f1(y1)}" stroke="{INK}" '
                    f'stroke-opacity="0.25" stroke-width="2" stroke-dasharray="10 8"/>')
    for (iid, isl), place in zip(islands, places):
        body += island_group(iid, isl, place)
    body += compass(*compass_at, 70)
    pw, ph = round(w * PIXELS_PER_UNIT), round(h * PIXELS_PER_UNIT)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{pw}" height="{ph}" viewBox="0 0 {w} {h}" '
            f'data-units="{w} {h}">\n' + "".join("  " + line + "\n" for line in body) + "</svg>\n")


def build():
    return {f"Chart-{i}": chart(i, c) for i, c in enumerate(layout.CAMPAIGNS)}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="only compare with the files on disk")
    ap.add_argument("--out", default=os.path.join(CONTENT, "sprites", "charts"), help="the atlas folder")
    args = ap.parse_args()
    files = build()
    problems = sprites.sync_svgs(args.out, files, args.check)
    if problems:
        sys.stderr.write("".join(f"make_sea_chart: {p}\n" for p in problems))
        sys.stderr.write("make_sea_chart: run python3 tools/make_sea_chart.py to update\n")
        sys.exit(1)
    if not args.check:
        print(f"make_sea_chart: {len(files)} charts in {args.out}")


if __name__ == "__main__":
    main()
