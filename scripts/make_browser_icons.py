#!/usr/bin/env python3
"""Draws the content browser's 16 x 16 icons into the editor skin's icons
folder and writes icons.xml, the skin part that names them. Run it again
after changing a drawing; the images are checked in."""
import colorsys
import os
import struct
import sys
import zlib

SIDE = 16
SKIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sampler", "editor", "controllers", "skin")

# Short category names, in category-number order from 0.
CATEGORIES = ["-", "FAV", "ACD", "BS", "BRS", "CPc", "CBM", "DRM", "ETH", "GIT", "KEY",
              "MFX", "ORG", "PNO", "SFX", "STR", "Sco", "Sld", "Spd", "VOX", "WOD"]


def canvas():
    return [[(0, 0, 0, 0)] * SIDE for _ in range(SIDE)]


def rect(px, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(SIDE, y1 + 1)):
        for x in range(max(0, x0), min(SIDE, x1 + 1)):
            px[y][x] = colour


def frame(px, x0, y0, x1, y1, colour):
    rect(px, x0, y0, x1, y0, colour)
    rect(px, x0, y1, x1, y1, colour)
    rect(px, x0, y0, x0, y1, colour)
    rect(px, x1, y0, x1, y1, colour)


def shade(colour, factor):
    r, g, b, a = colour
    return (min(255, int(r * factor)), min(255, int(g * factor)), min(255, int(b * factor)), a)


def folder(colour):
    px = canvas()
    rect(px, 1, 3, 6, 4, shade(colour, 0.8))
    rect(px, 1, 5, 14, 13, colour)
    frame(px, 1, 5, 14, 13, shade(colour, 0.6))
    return px


def document(band):
    px = canvas()
    rect(px, 3, 1, 12, 14, (245, 245, 240, 255))
    frame(px, 3, 1, 12, 14, (90, 90, 90, 255))
    rect(px, 4, 2, 11, 4, band)
    for y in (7, 9, 11):
        rect(px, 5, y, 10, y, (150, 150, 150, 255))
    return px


def stacked(band):
    px = canvas()
    rect(px, 5, 0, 14, 11, (215, 215, 210, 255))
    frame(px, 5, 0, 14, 11, (90, 90, 90, 255))
    back = document(band)
    for y in range(SIDE):
        for x in range(SIDE):
            if back[y][x][3] and x <= 12 and y >= 1:
                px[min(SIDE - 1, y + 1)][max(0, x - 2)] = back[y][x]
    return px


def box(colour):
    px = canvas()
    rect(px, 2, 4, 13, 14, colour)
    rect(px, 1, 2, 14, 4, shade(colour, 1.25))
    frame(px, 2, 4, 13, 14, shade(colour, 0.6))
    frame(px, 1, 2, 14, 4, shade(colour, 0.6))
    rect(px, 6, 6, 9, 7, shade(colour, 0.6))
    return px


def cross(px, colour):
    for i in range(3, 14):
        px[i][i] = colour
        px[i][SIDE - 1 - i] = colour
        if i + 1 < SIDE:
            px[i][i + 1 if i + 1 < SIDE else i] = colour
            px[i][SIDE - 2 - i] = colour
    return px


def wave():
    import math
    px = canvas()
    rect(px, 0, 7, 15, 7, (60, 60, 60, 140))
    last = None
    for x in range(SIDE):
        y = int(round(7 - 5.5 * math.sin(x / 16.0 * 2 * math.pi * 1.5)))
        top, bottom = (y, y) if last is None else (min(y, last), max(y, last))
        rect(px, x, top, x, bottom, (40, 170, 80, 255))
        last = y
    return px


def keys(lock):
    px = canvas()
    rect(px, 1, 3, 14, 13, (250, 250, 250, 255))
    frame(px, 1, 3, 14, 13, (60, 60, 60, 255))
    for x in (4, 7, 10, 13):
        rect(px, x, 4, x, 12, (60, 60, 60, 255))
    for x in (3, 6, 9, 12):
        rect(px, x, 4, x + 1, 8, (30, 30, 30, 255))
    if lock:
        rect(px, 9, 8, 15, 15, (200, 40, 40, 255))
        frame(px, 10, 6, 14, 9, (200, 40, 40, 255))
    return px


def star():
    px = canvas()
    rows = [(7, 8), (7, 8), (6, 9), (6, 9), (0, 15), (1, 14), (3, 12), (4, 11), (4, 11), (3, 12), (3, 12),
            (2, 5), (2, 4)]
    for i, (a, b) in enumerate(rows):
        rect(px, a, i + 1, b, i + 1, (240, 200, 40, 255))
    rect(px, 10, 12, 13, 13, (240, 200, 40, 255))
    return px


def disc(colour, dots):
    px = document(colour)
    for i in range(dots):
        rect(px, 5 + 3 * i, 12, 6 + 3 * i, 13, colour)
    return px


def badge(index):
    r, g, b = colorsys.hsv_to_rgb((index * 0.618) % 1.0, 0.65, 0.9)
    colour = (int(r * 255), int(g * 255), int(b * 255), 255)
    px = canvas()
    for y in range(SIDE):
        for x in range(SIDE):
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if d <= 49:
                px[y][x] = colour if d <= 30 else shade(colour, 0.6)
    # The category number as bars: tens on top, units below.
    rect(px, 4, 5, 4 + 2 * (index // 10) - 1, 6, (255, 255, 255, 255))
    for u in range(index % 10):
        px[9 + (u // 5) * 2][4 + (u % 5) * 2] = (255, 255, 255, 255)
    return px


def write_png(path, px):
    raw = b"".join(b"\0" + b"".join(struct.pack("4B", *p) for p in row) for row in px)
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIDE, SIDE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def main():
    folder_colour = (230, 190, 90, 255)
    icons = {
        "folderIcon": ("folder.png", folder(folder_colour)),
        "favoriteIcon": ("favorite.png", star()),
        "contentIcon": ("content.png", box((140, 100, 200, 255))),
        "icon.qzb": ("qzb.png", box((80, 130, 210, 255))),
        "icon.qzb.broken": ("qzb-broken.png", cross(box((150, 150, 150, 255)), (210, 30, 30, 255))),
        "icon.fxp": ("fxp.png", document((230, 130, 40, 255))),
        "icon.fxb": ("fxb.png", stacked((230, 130, 40, 255))),
        "sampleIcon": ("sample.png", wave()),
        "programIcon": ("program.png", keys(False)),
        "protectedProgramIcon": ("program-protected.png", keys(True)),
        "giga1Icon": ("giga1.png", disc((60, 120, 200, 255), 1)),
        "giga2Icon": ("giga2.png", disc((60, 120, 200, 255), 2)),
        "giga3Icon": ("giga3.png", disc((60, 120, 200, 255), 3)),
        "kontakt2Icon": ("kontakt2.png", disc((40, 40, 40, 255), 2)),
    }
    for depth in range(1, 6):
        icons["folderIcon%d" % depth] = ("folder%d.png" % depth, folder(shade(folder_colour, 1.1 - 0.12 * depth)))
    for number, short in enumerate(CATEGORIES):
        icons["category." + short] = ("category%02d.png" % number, badge(number))

    os.makedirs(os.path.join(SKIN, "icons"), exist_ok=True)
    lines = ["<resources>"]
    for name, (file, px) in icons.items():
        write_png(os.path.join(SKIN, "icons", file), px)
        lines.append(' <bitmap name="%s" path="icons/%s"/>' % (name, file))
    lines.append("</resources>")
    with open(os.path.join(SKIN, "icons.xml"), "w") as out:
        out.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
