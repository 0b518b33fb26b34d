#!/usr/bin/env python3
"""Draws the wizard's artwork: the logo (459 x 448, 24-bit BMP, on the white of the heading panel) and the program
icon (32 x 32, 16 colours). Both are plain geometry: a blue badge with a white
check-mark "V" under an orange arc. Run from anywhere; writes beside itself."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

BLUE = (24, 64, 140)
LIGHT_BLUE = (70, 130, 200)
WHITE = (255, 255, 255)
ORANGE = (240, 140, 30)


def dist_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def badge_colour(u, v, background):
    """The colour at (u, v), both 0..1 across the picture."""
    cx, cy = 0.5, 0.5
    r = math.hypot(u - cx, v - cy)
    if r > 0.48:
        return background
    # Orange arc over the top half.
    if 0.38 < r < 0.45 and v < 0.52:
        return ORANGE
    # The "V": two thick strokes meeting low in the middle.
    w = 0.07
    if (dist_to_segment(u, v, 0.28, 0.32, 0.5, 0.74) < w
            or dist_to_segment(u, v, 0.72, 0.32, 0.5, 0.74) < w):
        return WHITE
    # Lighter lower half, for some depth.
    return LIGHT_BLUE if v > 0.6 else BLUE


def write_bmp24(path, width, height, pixel):
    row_size = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up rows
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_ico4(path, size, pixel, palette):
    """One 32 x 32 image of 16 colours with its transparency mask."""
    index = {colour: i for i, colour in enumerate(palette)}
    xor_row = size // 2
    and_row = ((size + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        nibbles = []
        bits = 0
        mask_row = bytearray()
        for x in range(size):
            colour = pixel(x, y)
            transparent = colour is None
            nibbles.append(0 if transparent else index[colour])
            bits = (bits << 1) | (1 if transparent else 0)
            if x % 8 == 7:
                mask_row.append(bits)
                bits = 0
        for i in range(0, size, 2):
            xor.append((nibbles[i] << 4) | nibbles[i + 1])
        mask_row += b"\0" * (and_row - len(mask_row))
        mask += mask_row
    assert len(xor) == xor_row * size
    pal = bytearray()
    for i in range(16):
        r, g, b = palette[i] if i < len(palette) else (0, 0, 0)
        pal += bytes((b, g, r, 0))
    bih = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0,
                      16, 0)
    image = bih + pal + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + entry + image)


def main():
    lw, lh = 459, 448
    write_bmp24(os.path.join(HERE, "logo.bmp"), lw, lh,
                lambda x, y: badge_colour((x + 0.5) / lw, (y + 0.5) / lh, WHITE))
    palette = [(0, 0, 0), BLUE, LIGHT_BLUE, WHITE, ORANGE]
    write_ico4(os.path.join(HERE, "Sihirbaz.ico"), 32, lambda x, y: (
        lambda c: None if c is None else c)(badge_colour((x + 0.5) / 32, (y + 0.5) / 32, None)),
        palette)


if __name__ == "__main__":
    main()
