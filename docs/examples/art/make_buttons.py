#!/usr/bin/python3
"""Draws the faces of the picture button example (24-bit BMP, 96 x 32 each).

  playu.bmp   the normal face: an amber bar
  playd.bmp   the pressed face: the bar darker, lit from below
  playf.bmp   the hover face: the bar brighter

The corners outside the rounded bar are the example window's felt colour, so the button sits
on the window without a frame. The faces carry no caption: the button draws its own text.
The output is committed beside buttons.rc, so the build needs no Python. Run again after
changing the drawing:  docs/examples/art/make_buttons.py docs/examples/art
"""
import struct
import sys
from pathlib import Path

WIDTH, HEIGHT, RADIUS, BORDER = 96, 32, 8, 2
FELT = (20, 110, 50)


def inside_rounded(x, y, inset):
    """Whether pixel (x, y) lies inside the rounded bar shrunk by `inset` pixels."""
    left, top, right, bottom = inset, inset, WIDTH - 1 - inset, HEIGHT - 1 - inset
    radius = RADIUS - inset
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 + radius


def blend(a, b, t):
    return tuple(round(p + (q - p) * t) for p, q in zip(a, b))


def face(top, bottom, border):
    """Rows of (r, g, b), top row first: a vertical gradient from `top` to `bottom`."""
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            if not inside_rounded(x, y, 0):
                row.append(FELT)
            elif not inside_rounded(x, y, BORDER):
                row.append(border)
            else:
                row.append(blend(top, bottom, (y - BORDER) / (HEIGHT - 2 * BORDER - 1)))
        rows.append(row)
    return rows


def bmp(rows):
    """A bottom-up, uncompressed 24-bit BMP file of the rows."""
    stride = (WIDTH * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        pixels += line + bytes(stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0,
                         0)
    offset = 14 + len(header)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + pixels


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    dark = (110, 60, 10)
    faces = {
        "playu.bmp": face((252, 214, 120), (214, 140, 32), dark),
        "playd.bmp": face((176, 106, 20), (226, 160, 60), dark),
        "playf.bmp": face((255, 236, 170), (242, 176, 62), dark),
    }
    for name, rows in faces.items():
        (out / name).write_bytes(bmp(rows))


if __name__ == "__main__":
    main()
