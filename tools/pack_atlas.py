#!/usr/bin/env python3
"""Rasterises SVG sprites and packs them into one atlas PNG plus a JSON of rectangles.

    pack_atlas.py --rsvg rsvg-convert --png out/ui.png --json out/ui.json a.svg b.svg ...

The sprite name is the SVG file name without extension. An SVG root may carry
data-slice="left top right bottom" (pixels) for images drawn nine-sliced.

JSON written:
    {"image": "ui.png", "width": W, "height": H,
     "sprites": {"coin": {"x": 0, "y": 0, "w": 64, "h": 64,
                          "border": [0, 0, 0, 0]}}}
"border" is the nine-slice inset in pixels: left, bottom, right, top.
x and y are pixels from the PNG's top-left corner. The output depends only on the
inputs (no time stamps, fixed compression), so rebuilding an unchanged atlas gives
the same bytes. Standard library only.
"""
import argparse
import json
import os
import re
import struct
import subprocess
import sys
import zlib

PADDING = 2  # pixels between sprites; the outer pixel ring of each is repeated into it


def fail(msg):
    sys.stderr.write("pack_atlas: " + msg + "\n")
    sys.exit(1)


def decode_png(data, where):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{where}: not a PNG")
    pos = 8
    width = height = None
    idat = []
    ctype = depth = interlace = None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if width is None:
        fail(f"{where}: PNG without a header")
    if depth != 8 or ctype not in (2, 6) or interlace != 0:
        fail(f"{where}: expected 8-bit RGB or RGBA without interlace "
             f"(depth {depth}, colour type {ctype}, interlace {interlace})")
    channels = 4 if ctype == 6 else 3
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows = []
    prev = bytearray(stride)
    p = 0
    for _ in range(height):
        ftype = raw[p]
        line = bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        if ftype == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif ftype == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 0xFF
        elif ftype == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xFF
        elif ftype == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        elif ftype != 0:
            fail(f"{where}: bad PNG filter {ftype}")
        rows.append(line)
        prev = line
    if channels == 3:
        rows = [bytearray(b for i in range(0, len(r), 3) for b in (r[i], r[i + 1], r[i + 2], 255))
                for r in rows]
    return width, height, rows


def encode_png(width, height, pixels):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    stride = width * 4
    raw = b"".join(b"\x00" + bytes(pixels[y * stride:(y + 1) * stride]) for y in range(height))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def read_slice(svg_text, where):
    m = re.search(r'<svg\b[^>]*\bdata-slice="([^"]*)"', svg_text, re.S)
    if not m:
        return (0, 0, 0, 0)
    parts = m.group(1).split()
    if len(parts) != 4 or not all(p.isdigit() for p in parts):
        fail(f"{where}: data-slice needs four whole pixel numbers (left top right bottom), "
             f"found \"{m.group(1)}\"")
    return tuple(int(p) for p in parts)


def pack(sizes, width):
    """Shelf packing, tallest first; returns {name: (x, y)} and the used height, or None."""
    order = sorted(sizes, key=lambda n: (-sizes[n][1], -sizes[n][0], n))
    x = y = shelf = 0
    placed = {}
    for name in order:
        w, h = sizes[name]
        w += 2 * PADDING
        h += 2 * PADDING
        if w > width:
            return None
        if x + w > width:
            x = 0
            y += shelf
            shelf = 0
        placed[name] = (x + PADDING, y + PADDING)
        x += w
        shelf = max(shelf, h)
    return placed, y + shelf


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rsvg", default="rsvg-convert")
    ap.add_argument("--png", required=True)
    ap.add_argument("--json", required=True)
    ap.add_argument("svgs", nargs="+")
    args = ap.parse_args()

    sprites = {}
    for path in sorted(args.svgs):
        name = os.path.splitext(os.path.basename(path))[0]
        if name in sprites:
            fail(f"{path}: a sprite named \"{name}\" is already in this atlas")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        border = read_slice(text, path)
        res = subprocess.run([args.rsvg, path], capture_output=True)
        if res.returncode != 0:
            fail(f"{path}: rsvg-convert failed: {res.stderr.decode(errors='replace').strip()}")
        w, h, rows = decode_png(res.stdout, path)
        if border[0] + border[2] > w or border[1] + border[3] > h:
            fail(f"{path}: data-slice {border} is larger than the {w}x{h} image")
        sprites[name] = (w, h, rows, border)

    sizes = {n: (s[0], s[1]) for n, s in sprites.items()}
    width = 128
    while True:
        result = pack(sizes, width)
        if result and result[1] <= width * 2:
            break
        width *= 2
        if width > 8192:
            fail("sprites do not fit in an 8192 pixel wide atlas")
    placed, used = result
    height = 1
    while height < used:
        height *= 2

    pixels = bytearray(width * height * 4)
    for name, (w, h, rows, _) in sprites.items():
        ox, oy = placed[name]
        # Copy with the edge repeated into the padding so filtering never reads a neighbour.
        for dy in range(-PADDING, h + PADDING):
            sy = min(max(dy, 0), h - 1)
            row = rows[sy]
            for dx in range(-PADDING, w + PADDING):
                sx = min(max(dx, 0), w - 1)
                o = ((oy + dy) * width + (ox + dx)) * 4
                pixels[o:o + 4] = row[sx * 4:sx * 4 + 4]

    out = {"image": os.path.basename(args.png), "width": width, "height": height, "sprites": {}}
    for name in sorted(sprites):
        w, h, _, b = sprites[name]
        x, y = placed[name]
        # data-slice reads left top right bottom; the atlas stores left bottom right top.
        out["sprites"][name] = {"x": x, "y": y, "w": w, "h": h,
                                "border": [b[0], b[3], b[2], b[1]]}
    os.makedirs(os.path.dirname(os.path.abspath(args.png)), exist_ok=True)
    with open(args.png, "wb") as f:
        f.write(encode_png(width, height, pixels))
    with open(args.json, "w", encoding="utf-8") as f:
        json.dump(out, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
