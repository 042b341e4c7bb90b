#!/usr/bin/python3
"""Draws the art of the game Eights as BMP files, magenta (255, 0, 255) where transparent:

  cards.bmp   48 x 68 frames, 13 to a row: clubs, diamonds, hearts, spades from ace to king
              (frame suit * 13 + rank - 1), then the back (frame 52); 8 bits per pixel
  table.bmp   600 x 380   the table: a wooden rim around green felt; 8 bits per pixel
  suits.bmp   4 frames of 28 x 28: the suit signs, for naming a suit and showing the one named
  marks.bmp   4 frames of 16 x 16: the other players' pointers, one colour per seat
  ebtnu.bmp, ebtnd.bmp, ebtnf.bmp   80 x 26: the buttons' normal, pressed and hover faces

Every picture is drawn here from shapes and the DejaVu fonts (fonts-dejavu-core); nothing is
taken from elsewhere. The output is committed beside eights.rc, so the build needs no Python.
Run again after changing the drawing:  games/eights/art/make_art.py games/eights/res
"""
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

KEY = (255, 0, 255)
CARD_W, CARD_H = 48, 68
FONT_DIR = Path("/usr/share/fonts/truetype/dejavu")
RANKS = ["A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"]
SUITS = "cdhs"
RED = (196, 24, 36)
BLACK = (24, 24, 28)


def font(size, bold=True):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    return ImageFont.truetype(str(FONT_DIR / name), size)


def suit_sign(d, suit, cx, cy, r, colour):
    """A suit sign of radius about r centred on (cx, cy)."""
    if suit == "h":
        d.ellipse((cx - r, cy - r * 0.9, cx, cy + r * 0.1), fill=colour)
        d.ellipse((cx, cy - r * 0.9, cx + r, cy + r * 0.1), fill=colour)
        d.polygon([(cx - r, cy - r * 0.3), (cx + r, cy - r * 0.3), (cx, cy + r)], fill=colour)
    elif suit == "d":
        d.polygon([(cx, cy - r), (cx + r * 0.75, cy), (cx, cy + r), (cx - r * 0.75, cy)],
                  fill=colour)
    elif suit == "s":
        d.polygon([(cx, cy - r), (cx + r, cy + r * 0.2), (cx - r, cy + r * 0.2)], fill=colour)
        d.ellipse((cx - r, cy - r * 0.25, cx + r * 0.05, cy + r * 0.6), fill=colour)
        d.ellipse((cx - r * 0.05, cy - r * 0.25, cx + r, cy + r * 0.6), fill=colour)
        d.polygon([(cx, cy + r * 0.1), (cx + r * 0.4, cy + r), (cx - r * 0.4, cy + r)],
                  fill=colour)
    else:  # clubs
        s = r * 0.44
        for ox, oy in ((0, -r * 0.52), (-r * 0.56, r * 0.12), (r * 0.56, r * 0.12)):
            d.ellipse((cx + ox - s, cy + oy - s, cx + ox + s, cy + oy + s), fill=colour)
        d.polygon([(cx, cy), (cx + r * 0.4, cy + r), (cx - r * 0.4, cy + r)], fill=colour)


def card_face(rank, suit):
    img = Image.new("RGB", (CARD_W, CARD_H), KEY)
    d = ImageDraw.Draw(img)
    colour = RED if suit in "hd" else BLACK
    d.rounded_rectangle((0, 0, CARD_W - 1, CARD_H - 1), radius=5, fill=(252, 252, 246),
                        outline=(70, 70, 76))
    label = RANKS[rank - 1]
    f = font(13 if len(label) == 1 else 11)
    d.text((4, 2), label, fill=colour, font=f)
    suit_sign(d, suit, 9, 24, 5, colour)
    if rank == 8:  # the wild card: a ring behind its sign
        d.ellipse((10, 22, 38, 50), outline=(214, 170, 40), width=3)
    if rank >= 11:  # the court cards: a framed letter
        d.rectangle((12, 20, 36, 56), outline=colour, width=1)
        d.text((CARD_W // 2, 38), label, fill=colour, font=font(18), anchor="mm")
    else:
        suit_sign(d, suit, CARD_W // 2 + 2, 40, 11, colour)
    # The rank upside down in the other corner, as printed cards have it.
    corner = Image.new("RGB", (20, 16), (252, 252, 246))
    ImageDraw.Draw(corner).text((1, 0), label, fill=colour, font=font(11))
    img.paste(corner.rotate(180), (CARD_W - 22, CARD_H - 18))
    return img


def card_back():
    img = Image.new("RGB", (CARD_W, CARD_H), KEY)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, CARD_W - 1, CARD_H - 1), radius=5, fill=(246, 246, 246),
                        outline=(50, 50, 70))
    d.rounded_rectangle((3, 3, CARD_W - 4, CARD_H - 4), radius=3, fill=(150, 30, 40))
    for y in range(7, CARD_H - 6, 6):
        for x in range(7, CARD_W - 6, 6):
            d.point((x + (y // 6) % 2 * 3, y), fill=(236, 180, 90))
    d.text((CARD_W // 2, CARD_H // 2), "8", fill=(250, 220, 140), font=font(22), anchor="mm")
    return img


def cards():
    img = Image.new("RGB", (CARD_W * 13, CARD_H * 5), KEY)
    for s, suit in enumerate(SUITS):
        for rank in range(1, 14):
            img.paste(card_face(rank, suit), ((rank - 1) * CARD_W, s * CARD_H))
    img.paste(card_back(), (0, 4 * CARD_H))
    return img


def table():
    w, h = 600, 380
    img = Image.new("RGB", (w, h), KEY)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=150, fill=(64, 36, 18))
    d.rounded_rectangle((6, 6, w - 7, h - 7), radius=144, fill=(120, 72, 34))
    d.rounded_rectangle((14, 14, w - 15, h - 15), radius=136, fill=(86, 50, 22))
    for i in range(20):  # the felt, lighter towards the middle
        g = 92 + i * 3
        d.rounded_rectangle((20 + i, 20 + i, w - 21 - i, h - 21 - i), radius=130 - i,
                            fill=(14, g, 44 + i))
    d.rounded_rectangle((150, 120, w - 151, h - 121), radius=50, outline=(170, 206, 150),
                        width=2)
    return img


def suits():
    img = Image.new("RGB", (28 * 4, 28), KEY)
    d = ImageDraw.Draw(img)
    for i, suit in enumerate(SUITS):
        d.ellipse((i * 28, 0, i * 28 + 27, 27), fill=(250, 248, 236), outline=(90, 90, 90))
        suit_sign(d, suit, i * 28 + 14, 13, 8, RED if suit in "hd" else BLACK)
    return img


MARK_COLOURS = [(240, 200, 40), (60, 190, 250), (250, 110, 180), (150, 240, 100)]


def marks():
    img = Image.new("RGB", (16 * 4, 16), KEY)
    d = ImageDraw.Draw(img)
    for i, colour in enumerate(MARK_COLOURS):
        x = i * 16
        d.polygon([(x, 0), (x + 11, 8), (x + 6, 9), (x + 9, 15), (x + 6, 15), (x + 4, 10),
                   (x, 13)], fill=colour, outline=(20, 20, 20))
    return img


def button(top, bottom, border):
    w, h = 80, 26
    img = Image.new("RGB", (w, h), (18, 70, 40))
    d = ImageDraw.Draw(img)
    for y in range(h):
        t = y / (h - 1)
        c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3))
        d.line((0, y, w - 1, y), fill=c)
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=6, outline=border, width=2)
    # The corners outside the rounding in the felt's colour, which is what lies around them.
    for x, y in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
        img.putpixel((x, y), (18, 70, 40))
    return img


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out.mkdir(parents=True, exist_ok=True)
    paletted = {"cards.bmp": cards(), "table.bmp": table()}
    for name, img in paletted.items():
        img.quantize(colors=256, method=Image.Quantize.MEDIANCUT).save(out / name)
    plain = {
        "suits.bmp": suits(),
        "marks.bmp": marks(),
        "ebtnu.bmp": button((250, 236, 196), (214, 170, 80), (120, 84, 30)),
        "ebtnd.bmp": button((196, 150, 60), (236, 200, 120), (90, 60, 20)),
        "ebtnf.bmp": button((255, 248, 220), (236, 196, 100), (150, 104, 30)),
    }
    for name, img in plain.items():
        img.save(out / name)


if __name__ == "__main__":
    main()
