#!/usr/bin/env python3
"""Remakes the presentation player's pictures in data/ (run: tools/make-player-data.py).

Writes 24-bit BMP files under data/图片/播放器/: the menu picture and, for each button, its
picture and its brighter picture for the pointer over it; and puts the sample scene where a SCENE
link finds it (展厅/展厅.scn, a copy of 场景/示例场景.scn; its camera tour 展厅/CAM/tour1.cam is
written by tools/make-sample-data.sh). Plain Python, no modules to install.
"""
import math
import os
import shutil
import struct
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "data")
OUT = os.path.join(DATA, "图片", "播放器")


def write_bmp(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b) with y from the top; BMP rows are stored bottom first."""
    row_size = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows.append(bytes(row.ljust(row_size, b"\0")))
    data = b"".join(rows)
    header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


# Block letters, 5 x 7, for the menu picture's title.
GLYPHS = {
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
}


def title_mask(text, cell, x0, y0):
    spots = set()
    for i, ch in enumerate(text):
        for gy, line in enumerate(GLYPHS[ch]):
            for gx, bit in enumerate(line):
                if bit == "1":
                    spots.add((i * 6 + gx, gy))

    def inside(x, y):
        gx, gy = (x - x0) // cell, (y - y0) // cell
        return (gx, gy) in spots and x >= x0 and y >= y0

    return inside


def menu_picture(width=512, height=512):
    sky_top, sky_low = (18, 32, 74), (40, 110, 140)
    floor_near, floor_far = (70, 60, 52), (120, 104, 88)
    horizon = int(height * 0.58)
    title = title_mask("ZELVIK", 12, (width - 6 * 6 * 12 + 12) // 2, int(height * 0.16))

    def pixel(x, y):
        if title(x, y):
            return (236, 230, 200)
        if y < horizon:
            return mix(sky_top, sky_low, y / horizon)
        # A checkered floor in perspective towards the horizon.
        depth = (y - horizon + 1) / (height - horizon)
        c = mix(floor_far, floor_near, depth)
        u = (x - width / 2) / (depth * width) * 8
        v = 4 / depth
        if (math.floor(u) + math.floor(v)) % 2:
            c = mix(c, (0, 0, 0), 0.25)
        return c

    return pixel


def rounded(x, y, w, h, r):
    cx = min(max(x, r), w - 1 - r)
    cy = min(max(y, r), h - 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_triangle(px, py, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])

    d1, d2, d3 = side((px, py), a, b), side((px, py), b, c), side((px, py), c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


# Pictograms in a unit box (u, v in 0..1, v down).
def play(u, v):
    return in_triangle(u, v, (0.3, 0.15), (0.3, 0.85), (0.8, 0.5))


def back_arrow(u, v):
    return in_triangle(u, v, (0.15, 0.5), (0.5, 0.15), (0.5, 0.85)) or (0.45 <= u <= 0.85 and 0.38 <= v <= 0.62)


def cross(u, v):
    return abs((u - 0.5) - (v - 0.5)) < 0.1 and 0.15 < u < 0.85 or abs((u - 0.5) + (v - 0.5)) < 0.1 and 0.15 < u < 0.85


def footprints(u, v):
    left = ((u - 0.35) / 0.12) ** 2 + ((v - 0.62) / 0.22) ** 2 <= 1
    right = ((u - 0.65) / 0.12) ** 2 + ((v - 0.38) / 0.22) ** 2 <= 1
    return left or right


def ring(u, v):
    d = math.hypot(u - 0.5, v - 0.5)
    gap = u > 0.5 and v < 0.5 and abs(u - 0.5) > abs(v - 0.5) * 0.2 and v < 0.35
    return 0.24 <= d <= 0.36 and not gap or in_triangle(u, v, (0.55, 0.05), (0.55, 0.35), (0.8, 0.2))


def camera(u, v):
    body = 0.12 <= u <= 0.66 and 0.3 <= v <= 0.7
    lens = in_triangle(u, v, (0.66, 0.5), (0.88, 0.28), (0.88, 0.72))
    return body or lens


def button(width, height, colour, symbol, lit):
    face = mix(colour, (255, 255, 255), 0.35) if lit else colour
    edge = mix(face, (0, 0, 0), 0.45)
    ink = (255, 255, 255) if lit else (240, 240, 232)
    background = (20, 24, 30)
    size = height

    def pixel(x, y):
        if not rounded(x, y, width, height, height // 4):
            return background
        if not rounded(x - 3, y - 3, width - 6, height - 6, height // 4 - 3) or x < 3 or y < 3:
            return edge
        ox = (width - size) // 2
        u, v = (x - ox) / size, y / size
        if 0 <= u <= 1 and symbol(u, v):
            return ink
        return mix(face, mix(face, (0, 0, 0), 0.3), y / height)

    return pixel


BUTTONS = [
    ("进入", (40, 130, 70), play),
    ("返回", (60, 90, 160), back_arrow),
    ("退出", (170, 50, 50), cross),
    ("漫游", (150, 110, 40), footprints),
    ("复位", (100, 70, 150), ring),
    ("游览", (30, 120, 140), camera),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    write_bmp(os.path.join(OUT, "菜单.bmp"), 512, 512, menu_picture())
    for name, colour, symbol in BUTTONS:
        for lit, suffix in ((False, ""), (True, "_亮")):
            write_bmp(os.path.join(OUT, name + suffix + ".bmp"), 128, 64, button(128, 64, colour, symbol, lit))
    hall = os.path.join(DATA, "展厅")
    os.makedirs(hall, exist_ok=True)
    shutil.copyfile(os.path.join(DATA, "场景", "示例场景.scn"), os.path.join(hall, "展厅.scn"))
    print(OUT)


if __name__ == "__main__":
    main()
