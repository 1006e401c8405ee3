#!/usr/bin/env python3
"""Draws Velmora's program icon: list lines beside a music note, in a teal-to-violet gradient
on a transparent background, at 16, 32 and 48 pixels.

Re-run from the repository root after changing the drawing:

    python3 scripts/make_icon.py            # writes src/main/resources/velmora.ico
    python3 scripts/make_icon.py OUT.ico    # writes it elsewhere

Only the Python standard library is used. Every image is a 32-bit BGRA bitmap with an alpha
channel and the 1-bit mask older Windows versions still read, so the file opens everywhere
from the resource compiler to Explorer. The output is the same bytes on every run.
"""

import math
import os
import struct
import sys

SIZES = (16, 32, 48)
# Sub-samples per pixel along each axis; edges get 64 levels of coverage.
SUPERSAMPLE = 8
TOP_COLOUR = (0x14, 0xB8, 0x98)     # teal
BOTTOM_COLOUR = (0x62, 0x48, 0xE0)  # violet


def capsule(x0, x1, y0, y1):
    """A horizontal bar with round ends, in pixel units."""
    radius = (y1 - y0) / 2.0
    cy = (y0 + y1) / 2.0

    def inside(x, y):
        if y < y0 or y > y1:
            return False
        if x0 + radius <= x <= x1 - radius:
            return True
        cx = x0 + radius if x < x0 + radius else x1 - radius
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius

    return inside


def ellipse(cx, cy, rx, ry, degrees):
    """A tilted ellipse, the head of the note."""
    angle = math.radians(degrees)
    cos_a, sin_a = math.cos(angle), math.sin(angle)

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u = dx * cos_a + dy * sin_a
        v = -dx * sin_a + dy * cos_a
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0

    return inside


def rectangle(x0, x1, y0, y1):
    def inside(x, y):
        return x0 <= x <= x1 and y0 <= y <= y1

    return inside


def polygon(points):
    """Even-odd fill of a closed polygon."""

    def inside(x, y):
        result = False
        count = len(points)
        for index in range(count):
            ax, ay = points[index]
            bx, by = points[(index + 1) % count]
            if (ay > y) != (by > y):
                cross = ax + (y - ay) * (bx - ax) / (by - ay)
                if x < cross:
                    result = not result
        return result

    return inside


def flag(stem_x, top_y, size):
    """The eighth-note flag: a band that leaves the stem top and curls down to the right."""
    points = []
    steps = 12
    width = 0.20 * size
    drop = 0.30 * size
    thickness = 0.12 * size
    # Outer edge from the stem top outwards, then the inner edge back to the stem.
    for step in range(steps + 1):
        t = step / steps
        points.append((stem_x + width * math.sin(t * math.pi / 2),
                       top_y + drop * t * t))
    for step in range(steps, -1, -1):
        t = step / steps
        points.append((stem_x + (width - 0.06 * size) * math.sin(t * math.pi / 2),
                       top_y + thickness + (drop - 0.02 * size) * t * t))
    return polygon(points)


def shapes_for(size):
    """The drawing at one size; bar edges sit on whole pixels so the lines stay sharp."""
    s = float(size)
    bar = max(2, round(size / 9.6))  # 2, 3 and 5 pixels high
    left = round(0.06 * s)
    shapes = []
    # Four list lines: the first across the whole icon, the others leaving room for the note.
    for fraction_y, fraction_right in ((0.10, 0.94), (0.32, 0.60), (0.54, 0.50), (0.76, 0.40)):
        top = round(fraction_y * s)
        shapes.append(capsule(left, round(fraction_right * s), top, top + bar))
    stem_width = max(1, round(s / 16.0))
    stem_right = round(0.84 * s)
    stem_left = stem_right - stem_width
    stem_top = round(0.30 * s)
    head_cy = 0.83 * s
    shapes.append(ellipse(stem_right - 0.14 * s, head_cy, 0.155 * s, 0.11 * s, -22))
    shapes.append(rectangle(stem_left, stem_right, stem_top, head_cy))
    shapes.append(flag(stem_left, stem_top, s))
    return shapes


def render(size):
    """Rows of (r, g, b, a), top row first, colour not premultiplied."""
    shapes = shapes_for(size)
    rows = []
    step = 1.0 / SUPERSAMPLE
    total = SUPERSAMPLE * SUPERSAMPLE
    for py in range(size):
        t = (py + 0.5) / size
        colour = tuple(round(a + (b - a) * t) for a, b in zip(TOP_COLOUR, BOTTOM_COLOUR))
        row = []
        for px in range(size):
            hits = 0
            for sy in range(SUPERSAMPLE):
                y = py + (sy + 0.5) * step
                for sx in range(SUPERSAMPLE):
                    x = px + (sx + 0.5) * step
                    if any(shape(x, y) for shape in shapes):
                        hits += 1
            alpha = round(255 * hits / total)
            row.append(colour + (alpha,) if alpha else (0, 0, 0, 0))
        rows.append(row)
    return rows


def icon_image(size):
    """One ICO image: BITMAPINFOHEADER, bottom-up BGRA pixels, then the bottom-up AND mask."""
    rows = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for px, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[px // 8] |= 0x80 >> (px % 8)
        mask += line
    return header + bytes(pixels) + bytes(mask)


def icon_file(sizes):
    images = [icon_image(size) for size in sizes]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, image in zip(sizes, images):
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return directory + entries + b"".join(images)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "src", "main", "resources", "velmora.ico")
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output, "wb") as file:
        file.write(icon_file(SIZES))
    print(output)


if __name__ == "__main__":
    main()
