#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the launcher's logo and writes it as data/logo.bmp.

    python3 data/make-logo.py [OUTPUT]      (OUTPUT defaults to logo.bmp beside this script)

The picture: four coloured tiles, parted by a thin white cross, under a bold
white "T" with a black outline and a soft drop shadow. It is drawn at twice
the size the launcher shows it (70 x 34), so that squeezing it keeps the
shapes bold. It fills its whole rectangle, since the view stretches it over
its bounds.

The tiles are flat, so the pixels near each corner have the tile's colour:
    top-left      (215, 45, 45)    red
    top-right     (250, 195, 35)   amber
    bottom-left   (35, 160, 80)    green
    bottom-right  (30, 70, 190)    blue
The "T" with its outline and shadow keeps at least 20 pixels from the left
and right edges and 5 pixels from the top and bottom; the cross meets the
edges only at their middles.

Output: a 24-bit uncompressed BMP (BITMAPINFOHEADER, rows bottom-up), made
with the standard library only; the same input always gives the same bytes.
"""

import os
import struct
import sys

WIDTH, HEIGHT = 140, 68

TOP_LEFT = (215, 45, 45)
TOP_RIGHT = (250, 195, 35)
BOTTOM_LEFT = (35, 160, 80)
BOTTOM_RIGHT = (30, 70, 190)
WHITE = (255, 255, 255)
OUTLINE = (20, 20, 30)

# The cross between the tiles: one line each way through the centre.
CROSS_WIDTH = 2
# The "T", as rectangles (left, top, right, bottom), right and bottom exclusive.
CROSSBAR = (28, 8, 112, 23)
STEM = (61, 23, 79, 58)
OUTLINE_WIDTH = 2
SHADOW_OFFSET = (4, 3)
SHADOW_DARKEN = 0.55


def tile_colour(x, y):
    left = x < WIDTH // 2
    top = y < HEIGHT // 2
    if top:
        return TOP_LEFT if left else TOP_RIGHT
    return BOTTOM_LEFT if left else BOTTOM_RIGHT


def inside(rect, x, y, grow=0):
    left, top, right, bottom = rect
    return left - grow <= x < right + grow and top - grow <= y < bottom + grow


def in_letter(x, y, grow=0):
    return inside(CROSSBAR, x, y, grow) or inside(STEM, x, y, grow)


def on_cross(x, y):
    half = CROSS_WIDTH // 2
    return abs(x - WIDTH // 2 + 0.5) < half or abs(y - HEIGHT // 2 + 0.5) < half


def darken(colour, factor):
    return tuple(int(c * factor) for c in colour)


def pixel(x, y):
    if in_letter(x, y):
        return WHITE
    if in_letter(x, y, OUTLINE_WIDTH):
        return OUTLINE
    background = WHITE if on_cross(x, y) else tile_colour(x, y)
    dx, dy = SHADOW_OFFSET
    if in_letter(x - dx, y - dy, OUTLINE_WIDTH):
        return darken(background, SHADOW_DARKEN)
    return background


def bmp_bytes(rows):
    """rows: top to bottom, each a list of (r, g, b)."""
    row_size = (WIDTH * 3 + 3) // 4 * 4
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(row_size - len(line))
        pixels += line
    header_size = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(pixels), 0, 0, header_size)
    # 2835 pixels a metre is 72 dots an inch.
    info_header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return file_header + info_header + bytes(pixels)


def main():
    default = os.path.join(os.path.dirname(os.path.abspath(__file__)), "logo.bmp")
    output = sys.argv[1] if len(sys.argv) > 1 else default
    rows = [[pixel(x, y) for x in range(WIDTH)] for y in range(HEIGHT)]
    with open(output, "wb") as file:
        file.write(bmp_bytes(rows))


if __name__ == "__main__":
    main()
