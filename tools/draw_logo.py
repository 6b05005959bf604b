#!/usr/bin/env python3
"""Draws the Tarn's Chess logo that xboard shows beside the engine's clock: a mountain tarn with
a pawn on its shore, 100 x 50 pixels (xboard's logos are twice as wide as high).

Writes packaging/tarnchess.png, or the file named on the command line. Only the standard library
is used, and the output is the same on every run, so the committed file can be checked against it.
"""
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 100, 50
SAMPLES = 4  # samples per pixel along each axis, for smooth edges
SHORE = 31.0  # height of the water line, from the top

SKY_TOP, SKY_LOW = (120, 170, 215), (214, 232, 244)
ROCK, SNOW = (76, 92, 112), (244, 247, 250)
WATER_TOP, WATER_LOW = (44, 92, 140), (18, 48, 84)
PAWN, PAWN_EDGE = (250, 248, 240), (40, 40, 48)

# Mountains as (peak x, peak height from the top, half width at the water line).
PEAKS = [(30.0, 6.0, 30.0), (58.0, 13.0, 24.0), (12.0, 17.0, 16.0)]


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def mountain_height(x):
    """The top of the range at x (smaller is higher), or None where there is sky down to the water."""
    top = None
    for peak_x, peak_y, half_width in PEAKS:
        slope = (SHORE - peak_y) / half_width
        y = peak_y + abs(x - peak_x) * slope
        if y < SHORE and (top is None or y < top):
            top = y
    return top


def landscape(x, y):
    if y < SHORE:
        top = mountain_height(x)
        if top is not None and y >= top:
            return SNOW if y < top + 4.0 and y < 19.0 else ROCK
        return mix(SKY_TOP, SKY_LOW, y / SHORE)
    # The water mirrors the range, darker, with a few calm ripples.
    mirrored = 2 * SHORE - y
    top = mountain_height(x)
    water = mix(WATER_TOP, WATER_LOW, (y - SHORE) / (HEIGHT - SHORE))
    if top is not None and mirrored >= top:
        water = mix(water, ROCK, 0.35)
    if int(y) % 5 == 3 and (int(x) // 7) % 3 != 0:
        water = mix(water, SKY_LOW, 0.25)
    return water


def in_pawn(x, y, grow):
    """The pawn standing on the shore at the right; grow widens it to draw its outline."""
    cx = 82.0
    head = (x - cx) ** 2 + (y - 13.0) ** 2 <= (5.0 + grow) ** 2
    collar = abs(y - 19.5) <= 1.2 + grow and abs(x - cx) <= 5.5 + grow
    if 19.5 <= y <= 33.0 + grow:
        half = 3.0 + (y - 19.5) * 0.45
        body = abs(x - cx) <= half + grow
    else:
        body = False
    base = 33.0 - grow <= y <= 37.0 + grow and abs(x - cx) <= 11.0 + grow
    return head or collar or body or base


def colour(x, y):
    if in_pawn(x, y, 0.0):
        return PAWN
    if in_pawn(x, y, 1.0):
        return PAWN_EDGE
    return landscape(x, y)


def pixels():
    rows = []
    for py in range(HEIGHT):
        row = bytearray()
        for px in range(WIDTH):
            total = [0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    for i in range(3):
                        total[i] += c[i]
            row.extend(round(t / SAMPLES ** 2) for t in total)
        rows.append(bytes(row))
    return rows


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)  # 8-bit RGB
    raw = b"".join(b"\x00" + row for row in rows)  # filter type 0 on every row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "packaging", "tarnchess.png")
    with open(target, "wb") as f:
        f.write(png(pixels()))


if __name__ == "__main__":
    main()
