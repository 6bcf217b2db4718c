#!/usr/bin/env python3
"""Draws the Vellarion mark and writes the application's icon files.

The mark is a small node graph: one solid node on the left wired to two ring
nodes on the right, in the brand red on a dark rounded tile. It is drawn from
signed distance functions, so every size is rendered directly (no scaling) and
edges get one pixel of anti-aliasing for free.

    python3 icons/make_icons.py            # rewrite the icons beside this file
    python3 icons/make_icons.py --png 256 out.png
                                            # one PNG of the mark, e.g. as the
                                            # source of interface/public/logo.webp
                                            # (cwebp -lossless out.png -o logo.webp)

Only the standard library is used, so the icons can be rebuilt anywhere.
"""

import math
import os
import struct
import sys
import zlib

# Geometry in unit coordinates (0..1 across the tile); interface/public/vellarion.svg
# draws the same shapes on a 64-unit grid.
TILE_RADIUS = 0.22
EDGE_HALF_WIDTH = 0.035
SOURCE = (0.30, 0.50)
TARGETS = ((0.70, 0.30), (0.70, 0.70))
NODE_RADIUS = 0.11
RING_HOLE_RADIUS = 0.05

TILE_COLOUR = (0x14, 0x14, 0x16)
MARK_COLOUR = (0xF3, 0x33, 0x0F)


def rounded_square_distance(x, y, radius):
    # Distance to a square spanning 0..1 with rounded corners; negative inside.
    qx = abs(x - 0.5) - (0.5 - radius)
    qy = abs(y - 0.5) - (0.5 - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - radius


def segment_distance(x, y, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def mark_distance(x, y):
    # Negative inside the red mark: the two wires, the solid node, the rings.
    d = min(segment_distance(x, y, SOURCE, t) for t in TARGETS) - EDGE_HALF_WIDTH
    d = min(d, math.hypot(x - SOURCE[0], y - SOURCE[1]) - NODE_RADIUS)
    for tx, ty in TARGETS:
        centre = math.hypot(x - tx, y - ty)
        ring = max(centre - NODE_RADIUS, RING_HOLE_RADIUS - centre)
        # The hole cuts through the wire's end too, so the ring stays open.
        d = min(max(d, RING_HOLE_RADIUS - centre), ring)
    return d


def coverage(distance_in_pixels):
    return min(max(0.5 - distance_in_pixels, 0.0), 1.0)


def render(size):
    """Returns the mark as size*size RGBA pixels, row by row."""
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            x = (px + 0.5) / size
            y = (py + 0.5) / size
            tile = coverage(rounded_square_distance(x, y, TILE_RADIUS) * size)
            mark = coverage(mark_distance(x, y) * size)
            colour = [
                round(t + (m - t) * mark) for t, m in zip(TILE_COLOUR, MARK_COLOUR)
            ]
            row += bytes(colour) + bytes([round(255 * tile)])
        rows.append(bytes(row))
    return rows


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def encode_png(size, rows):
    # 8-bit RGBA (colour type 6), no interlace, filter "none" on every row.
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    return (
        b"\x89PNG\r\n\x1a\n"
        + png_chunk(b"IHDR", header)
        + png_chunk(b"IDAT", zlib.compress(raw, 9))
        + png_chunk(b"IEND", b"")
    )


def encode_ico(pngs):
    # ICONDIR, one ICONDIRENTRY per image, then the PNG streams themselves.
    count = len(pngs)
    out = struct.pack("<HHH", 0, 1, count)
    offset = 6 + 16 * count
    for size, data in pngs:
        side = 0 if size >= 256 else size  # 0 stands for 256 in the entry
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in pngs)


def encode_icns(entries):
    # Each element's length counts its own 8-byte header; so does the file's.
    body = b"".join(
        kind + struct.pack(">I", 8 + len(data)) + data for kind, data in entries
    )
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def write(path, data):
    # Write aside, then rename, so a failed run never leaves half an icon.
    partial = path + ".partial"
    with open(partial, "wb") as f:
        f.write(data)
    os.replace(partial, path)


def main(argv):
    if len(argv) == 3 and argv[0] == "--png":
        size = int(argv[1])
        write(argv[2], encode_png(size, render(size)))
        return 0
    if argv:
        print(__doc__, file=sys.stderr)
        return 2

    out_dir = os.path.dirname(os.path.abspath(__file__))
    png = {size: encode_png(size, render(size)) for size in (16, 32, 48, 128, 256)}
    files = {
        "32x32.png": png[32],
        "128x128.png": png[128],
        "128x128@2x.png": png[256],
        "icon.ico": encode_ico([(s, png[s]) for s in (16, 32, 48, 256)]),
        "icon.icns": encode_icns([(b"ic07", png[128]), (b"ic08", png[256])]),
    }
    for name, data in files.items():
        write(os.path.join(out_dir, name), data)
        print(f"{name}: {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
