#!/usr/bin/python3
"""Draws the demo's sprite bitmaps (24-bit BMP, magenta (255, 0, 255) where transparent).

  table.bmp    400 x 250   the card table: wooden rim, green felt
  cards.bmp    6 frames of 40 x 56: a card back, then five faces
  chip.bmp     8 frames of 28 x 28: a chip spinning about its upright axis
  avatar.bmp   5 frames of 56 x 56: the players' faces
  lock.bmp     16 x 16     the padlock shown at the seat that holds the table's lock
  banner.bmp   260 x 30    the title over the table

The output is committed beside demo.rc, so the build needs no Python. Run again after changing
the drawing:  examples/corvane-demo/tools/make_sprites.py examples/corvane-demo/res
"""
import math
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

KEY = (255, 0, 255)


def table():
    img = Image.new("RGB", (400, 250), KEY)
    d = ImageDraw.Draw(img)
    d.ellipse((0, 0, 399, 249), fill=(70, 38, 16))
    d.ellipse((5, 5, 394, 244), fill=(122, 70, 32))
    d.ellipse((11, 11, 388, 238), fill=(92, 52, 22))
    # The felt: darker towards the rim.
    for i in range(24):
        g = 96 + i * 3
        d.ellipse((16 + i, 16 + i, 383 - i, 233 - i), fill=(12, g, 40 + i))
    d.ellipse((70, 60, 329, 189), outline=(180, 210, 150), width=2)
    return img


def card(face):
    img = Image.new("RGB", (40, 56), KEY)
    d = ImageDraw.Draw(img)
    if face is None:
        d.rounded_rectangle((0, 0, 39, 55), radius=5, fill=(240, 240, 240), outline=(40, 40, 60))
        d.rounded_rectangle((3, 3, 36, 52), radius=3, fill=(30, 60, 150))
        for y in range(6, 50, 6):
            for x in range(6, 34, 6):
                d.point((x + (y // 6) % 2 * 3, y), fill=(140, 170, 230))
        return img
    rank, suit = face
    colour = (200, 20, 30) if suit in "hd" else (20, 20, 20)
    d.rounded_rectangle((0, 0, 39, 55), radius=5, fill=(252, 252, 248), outline=(60, 60, 60))
    font = ImageFont.load_default()
    d.text((4, 3), rank, fill=colour, font=font)
    cx, cy = 20, 30
    if suit == "h":
        d.ellipse((cx - 9, cy - 8, cx, cy + 1), fill=colour)
        d.ellipse((cx, cy - 8, cx + 9, cy + 1), fill=colour)
        d.polygon([(cx - 9, cy - 2), (cx + 9, cy - 2), (cx, cy + 10)], fill=colour)
    elif suit == "d":
        d.polygon([(cx, cy - 11), (cx + 8, cy), (cx, cy + 11), (cx - 8, cy)], fill=colour)
    elif suit == "s":
        d.polygon([(cx, cy - 11), (cx + 9, cy + 1), (cx - 9, cy + 1)], fill=colour)
        d.ellipse((cx - 9, cy - 3, cx, cy + 6), fill=colour)
        d.ellipse((cx, cy - 3, cx + 9, cy + 6), fill=colour)
        d.polygon([(cx, cy + 2), (cx + 4, cy + 11), (cx - 4, cy + 11)], fill=colour)
    else:  # clubs
        for ox, oy in ((0, -6), (-6, 2), (6, 2)):
            d.ellipse((cx + ox - 5, cy + oy - 5, cx + ox + 5, cy + oy + 5), fill=colour)
        d.polygon([(cx, cy), (cx + 4, cy + 11), (cx - 4, cy + 11)], fill=colour)
    return img


def strip(frames):
    w, h = frames[0].size
    img = Image.new("RGB", (w * len(frames), h), KEY)
    for i, f in enumerate(frames):
        img.paste(f, (i * w, 0))
    return img


def chip(step, count):
    img = Image.new("RGB", (28, 28), KEY)
    d = ImageDraw.Draw(img)
    half = max(2, round(13 * abs(math.cos(math.pi * step / count))))
    d.ellipse((14 - half, 1, 14 + half - 1, 26), fill=(190, 20, 30), outline=(90, 0, 0))
    if half > 5:
        d.ellipse((14 - half + 4, 5, 14 + half - 5, 22), outline=(250, 250, 250), width=2)
    return img


def avatar(skin, shirt):
    img = Image.new("RGB", (56, 56), KEY)
    d = ImageDraw.Draw(img)
    d.ellipse((0, 0, 55, 55), fill=(250, 220, 90))
    d.ellipse((3, 3, 52, 52), fill=(40, 50, 70))
    d.pieslice((8, 30, 47, 70), 180, 360, fill=shirt)
    d.ellipse((17, 10, 38, 31), fill=skin)
    d.point([(23, 19), (32, 19)], fill=(20, 20, 20))
    d.arc((22, 20, 33, 27), 20, 160, fill=(90, 30, 30))
    return img


def lock():
    img = Image.new("RGB", (16, 16), KEY)
    d = ImageDraw.Draw(img)
    d.arc((3, 0, 12, 10), 180, 360, fill=(60, 60, 60), width=2)
    d.line((3, 5, 3, 8), fill=(60, 60, 60), width=2)
    d.line((12, 5, 12, 8), fill=(60, 60, 60), width=2)
    d.rectangle((1, 7, 14, 15), fill=(230, 180, 40), outline=(120, 80, 0))
    d.rectangle((7, 10, 8, 13), fill=(60, 40, 0))
    return img


def banner():
    img = Image.new("RGB", (260, 30), KEY)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, 259, 29), radius=8, fill=(60, 20, 10), outline=(230, 190, 90))
    font = ImageFont.load_default()
    text = "Corvane demo card table"
    w = d.textlength(text, font=font)
    d.text(((260 - w) / 2, 9), text, fill=(250, 225, 140), font=font)
    return img


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    faces = [None, ("A", "s"), ("K", "h"), ("Q", "d"), ("J", "c"), ("10", "h")]
    people = [((241, 200, 170), (200, 60, 60)), ((200, 150, 110), (60, 120, 200)),
              ((250, 215, 185), (70, 160, 80)), ((160, 110, 80), (180, 120, 210)),
              ((235, 190, 150), (230, 150, 40))]
    images = {
        "table.bmp": table(),
        "cards.bmp": strip([card(f) for f in faces]),
        "chip.bmp": strip([chip(i, 8) for i in range(8)]),
        "avatar.bmp": strip([avatar(*p) for p in people]),
        "lock.bmp": lock(),
        "banner.bmp": banner(),
    }
    for name, img in images.items():
        img.save(out / name, "BMP")


if __name__ == "__main__":
    main()
