#!/usr/bin/env python3
"""Draws CorvaneUI's skin bitmaps: the message dialog background and the button faces.

Writes 24-bit uncompressed BMP files (bottom-up rows) into the given folder:
  msgback.bmp   236 x 150  the dialog background, bitmap 6001
  btnu.bmp      72 x 22    the normal button face "BTNU"
  btnd.bmp      72 x 22    the pressed face "BTND"
  btnf.bmp      72 x 22    the hover face "BTNF" (the same picture as the pressed one)

The output is committed beside corvaneui.rc, so that the build needs no Python. Run again after
changing the drawing:  tools/skingen/skingen.py corvaneui/res
"""
import struct
import sys
from pathlib import Path


class Image:
    def __init__(self, width, height, fill=(0, 0, 0)):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def set(self, x, y, rgb):
        self.pixels[y][x] = tuple(int(round(c)) for c in rgb)

    def fill(self, x0, y0, x1, y1, rgb):
        """Fills x0..x1, y0..y1 inclusive."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, rgb)

    def bmp(self):
        stride = (self.width * 3 + 3) // 4 * 4
        rows = bytearray()
        for y in range(self.height - 1, -1, -1):
            row = bytearray()
            for r, g, b in self.pixels[y]:
                row += bytes((b, g, r))
            row += bytes(stride - len(row))
            rows += row
        info = struct.pack('<IiiHHIIiiII', 40, self.width, self.height, 1, 24, 0, 0, 0, 0, 0, 0)
        header = struct.pack('<HIHHI', 0x4D42, 14 + len(info) + len(rows), 0, 0, 14 + len(info))
        return header + info + bytes(rows)


def lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def ramp(stops, y):
    """Colour at y on a piecewise linear ramp of (y, colour) stops, flat beyond the ends."""
    if y <= stops[0][0]:
        return stops[0][1]
    for (y0, c0), (y1, c1) in zip(stops, stops[1:]):
        if y <= y1:
            return lerp(c0, c1, (y - y0) / (y1 - y0)) if y1 > y0 else c1
    return stops[-1][1]


# 5 x 7 letters of the logo's word mark.
GLYPHS = {
    'C': ['01111', '10000', '10000', '10000', '10000', '10000', '01111'],
    'O': ['01110', '10001', '10001', '10001', '10001', '10001', '01110'],
    'R': ['11110', '10001', '10001', '11110', '10100', '10010', '10001'],
    'V': ['10001', '10001', '10001', '10001', '01010', '01010', '00100'],
    'A': ['01110', '10001', '10001', '11111', '10001', '10001', '10001'],
    'N': ['10001', '11001', '10101', '10011', '10001', '10001', '10001'],
    'E': ['11111', '10000', '10000', '11110', '10000', '10000', '11111'],
}


def draw_logo(img):
    """A white word mark with a dark shadow over a gold rule, inside x 7-94, y 4-28."""
    word, scale, x0, y0 = 'CORVANE', 2, 9, 8
    shadow, face, gold = (6, 40, 120), (255, 255, 255), (255, 204, 51)
    for pass_colour, offset in ((shadow, 1), (face, 0)):
        x = x0
        for letter in word:
            for gy, line in enumerate(GLYPHS[letter]):
                for gx, bit in enumerate(line):
                    if bit == '1':
                        img.fill(x + gx * scale + offset, y0 + gy * scale + offset,
                                 x + gx * scale + offset + scale - 1,
                                 y0 + gy * scale + offset + scale - 1, pass_colour)
            x += 5 * scale + 2
    img.fill(x0, 25, x - 3, 26, gold)


def message_background():
    img = Image(236, 150)
    title = [(2, (120, 216, 253)), (13, (69, 132, 223)), (14, (15, 90, 211)), (22, (17, 61, 198)),
             (24, (17, 61, 198)), (34, (24, 94, 210))]
    for y in range(2, 35):
        img.fill(2, y, 233, y, ramp(title, y))
    side = [(36, (25, 105, 214)), (80, (22, 184, 238)), (139, (5, 106, 202))]
    for y in range(35, 141):
        colour = ramp(side, y)
        img.fill(2, y, 6, y, colour)
        img.fill(228, y, 233, y, colour)
    img.fill(8, 36, 226, 139, (190, 238, 254))  # panel
    frame = (21, 255, 225)
    img.fill(7, 35, 227, 35, frame)
    img.fill(7, 140, 227, 140, frame)
    img.fill(227, 35, 227, 140, frame)
    img.fill(7, 35, 7, 140, (41, 253, 228))
    bottom = [(141, (8, 106, 202)), (147, (24, 106, 202))]
    for y in range(141, 148):
        img.fill(2, y, 233, y, ramp(bottom, y))
    inner, outer = (0, 255, 222), (1, 96, 177)
    img.fill(1, 1, 234, 1, inner)
    img.fill(1, 148, 234, 148, inner)
    img.fill(1, 1, 1, 148, inner)
    img.fill(234, 1, 234, 148, inner)
    img.fill(0, 0, 235, 0, outer)
    img.fill(0, 149, 235, 149, outer)
    img.fill(0, 0, 0, 149, outer)
    img.fill(235, 0, 235, 149, outer)
    draw_logo(img)
    return img


def button_face(top, upper_side, bottom, pale, colour, line, corner):
    """A 72 x 22 rounded bar: border, a pale upper half, a coloured lower half, a light line."""
    img = Image(72, 22)
    for y in range(1, 11):
        img.fill(1, y, 70, y, lerp(pale[0], pale[1], (y - 1) / 9))
    for y in range(11, 20):
        img.fill(1, y, 70, y, lerp(colour[0], colour[1], (y - 11) / 8))
    img.fill(1, 20, 70, 20, line)
    img.fill(0, 0, 71, 0, top)
    img.fill(0, 21, 71, 21, bottom)
    for y in range(1, 21):
        side = lerp(upper_side, bottom, (y - 1) / 19)
        img.set(0, y, side)
        img.set(71, y, side)
    # Rounding: the three outermost pixels of each corner take the panel's colour and the
    # pixel inside them the border's.
    for cx, dx in ((0, 1), (71, -1)):
        for cy, dy in ((0, 1), (21, -1)):
            for x, y in ((cx, cy), (cx + dx, cy), (cx, cy + dy)):
                img.set(x, y, corner)
            img.set(cx + dx, cy + dy, top if dy > 0 else bottom)
    return img


def normal_face():
    return button_face(top=(15, 157, 135), upper_side=(13, 153, 126), bottom=(10, 106, 63),
                       pale=((241, 250, 250), (168, 228, 233)),
                       colour=((63, 208, 215), (81, 222, 219)), line=(196, 242, 240),
                       corner=(190, 238, 254))


def bright_face():
    return button_face(top=(0, 172, 144), upper_side=(0, 158, 124), bottom=(0, 116, 64),
                       pale=((236, 255, 255), (146, 246, 255)),
                       colour=((23, 243, 255), (48, 255, 250)), line=(183, 255, 252),
                       corner=(189, 238, 255))


def main(argv):
    if len(argv) != 2:
        sys.stderr.write('usage: skingen.py OUTPUT_FOLDER\n')
        return 2
    out = Path(argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, image in (('msgback.bmp', message_background()), ('btnu.bmp', normal_face()),
                        ('btnd.bmp', bright_face()), ('btnf.bmp', bright_face())):
        (out / name).write_bytes(image.bmp())
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
