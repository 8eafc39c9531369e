#!/usr/bin/python3
"""Draws the folder icons of the tree and the folder lists as 32 x 32 PNGs.

Run once after a change; the PNGs are committed beside this script and
compiled into the program from folder_icons.qrc. Each icon is named by the
resource id the folder classes use for it. Shapes are filled with 4 x 4
supersampling so their edges are smooth.
"""
import os
import struct
import zlib

SIZE = 32
SAMPLES = 4


class Canvas:
    def __init__(self):
        self.pixels = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]

    def shape(self, inside, colour):
        """Blends colour over every pixel by the share of its samples inside."""
        for y in range(SIZE):
            for x in range(SIZE):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES):
                            hits += 1
                if hits:
                    self.blend(x, y, colour, hits / (SAMPLES * SAMPLES))

    def blend(self, x, y, colour, cover):
        r, g, b, a = self.pixels[y][x]
        cr, cg, cb = colour
        out_a = cover + a / 255 * (1 - cover)
        if out_a == 0:
            return
        mix = lambda c, d: round((c * cover + d * a / 255 * (1 - cover)) / out_a)
        self.pixels[y][x] = (mix(cr, r), mix(cg, g), mix(cb, b), round(out_a * 255))

    def rect(self, x0, y0, x1, y1, colour):
        self.shape(lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour)

    def polygon(self, points, colour):
        def inside(px, py):
            result = False
            j = len(points) - 1
            for i, (xi, yi) in enumerate(points):
                xj, yj = points[j]
                if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                    result = not result
                j = i
            return result
        self.shape(inside, colour)

    def circle(self, cx, cy, radius, colour):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2, colour)

    def png(self):
        raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in self.pixels)
        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


FOLDER_BACK = (196, 146, 40)
FOLDER_FRONT = (240, 196, 80)
FOLDER_OPEN_FRONT = (250, 214, 112)
OUTLINE = (120, 84, 16)


def folder(opened):
    canvas = Canvas()
    canvas.polygon([(2, 8), (11, 8), (14, 11), (29, 11), (29, 27), (2, 27)], OUTLINE)
    canvas.polygon([(3, 9), (10.5, 9), (13.5, 12), (28, 12), (28, 26), (3, 26)], FOLDER_BACK)
    if opened:
        canvas.rect(5, 13, 26, 24, (255, 255, 255))
        canvas.polygon([(1, 16), (25, 16), (30, 16), (27, 27), (2, 27)], OUTLINE)
        canvas.polygon([(2, 17), (28.6, 17), (26.2, 26), (3, 26)], FOLDER_OPEN_FRONT)
    else:
        canvas.rect(2, 14, 29, 27, OUTLINE)
        canvas.rect(3, 15, 28, 26, FOLDER_FRONT)
    return canvas


def badge_project(canvas):
    # A blue star: the project's own folder.
    import math
    points = []
    for k in range(10):
        radius = 6.5 if k % 2 == 0 else 2.8
        angle = -math.pi / 2 + k * math.pi / 5
        points.append((23 + radius * math.cos(angle), 22 + radius * math.sin(angle)))
    canvas.polygon(points, (30, 80, 200))


def badge_file(canvas):
    # A sheet with a folded corner and three lines of text.
    canvas.polygon([(17, 13), (26, 13), (30, 17), (30, 31), (17, 31)], (90, 90, 90))
    canvas.polygon([(18, 14), (25.5, 14), (29, 17.5), (29, 30), (18, 30)], (255, 255, 255))
    for y in (19, 22, 25):
        canvas.rect(20, y, 27, y + 1, (40, 90, 170))


def meter(opened):
    # A flow meter: a pipe through a round measuring head with a dial.
    canvas = Canvas()
    canvas.rect(1, 20, 31, 29, (70, 70, 80))
    canvas.rect(1, 21, 31, 28, (150, 160, 175))
    canvas.rect(13, 13, 19, 21, (70, 70, 80))
    canvas.circle(16, 10, 9, (40, 60, 110))
    canvas.circle(16, 10, 7.5, (255, 255, 255) if opened else (225, 235, 250))
    canvas.polygon([(15.3, 10.5), (16.7, 9.5), (21.5, 5), (21, 4.5)], (200, 30, 30))
    canvas.circle(16, 10, 1.3, (40, 60, 110))
    return canvas


def parameter_table(opened):
    # A table of parameter rows; the open one shows a highlighted row.
    canvas = Canvas()
    canvas.rect(3, 4, 29, 29, (60, 70, 90))
    canvas.rect(4, 5, 28, 28, (255, 255, 255))
    canvas.rect(4, 5, 28, 10, (70, 110, 180))
    for y in (12, 16, 20, 24):
        canvas.rect(6, y, 13, y + 2, (120, 120, 120))
        canvas.rect(15, y, 26, y + 2, (40, 40, 40))
    if opened:
        canvas.rect(4, 15, 28, 19, (250, 210, 90))
        canvas.rect(6, 16, 13, 18, (120, 120, 120))
        canvas.rect(15, 16, 26, 18, (40, 40, 40))
    return canvas


def bus(opened):
    # Three stations on one cable: the serial bus of the driver.
    canvas = Canvas()
    line = (40, 120, 60) if opened else (60, 60, 70)
    canvas.rect(2, 22, 30, 25, line)
    for x in (4, 13, 22):
        canvas.rect(x + 2.5, 14, x + 3.5, 22, line)
        canvas.rect(x, 5, x + 6, 14, (50, 60, 80))
        canvas.rect(x + 1, 6, x + 5, 10, (140, 200, 240) if opened else (170, 190, 210))
        canvas.circle(x + 3, 12, 0.9, (90, 220, 90) if opened else (200, 200, 200))
    return canvas


def with_badge(base, badge):
    badge(base)
    return base


ICONS = {
    381: lambda: with_badge(folder(False), badge_project),   # project folder, closed
    380: lambda: with_badge(folder(True), badge_project),    # project folder, open
    398: lambda: folder(False),                              # folder, closed
    397: lambda: folder(True),                               # folder, open
    374: lambda: with_badge(folder(False), badge_file),      # file folder, closed
    373: lambda: with_badge(folder(True), badge_file),       # file folder, open
    371: lambda: meter(False),                               # flow meter, closed
    370: lambda: meter(True),                                # flow meter, open
    389: lambda: parameter_table(False),                     # parameter folders, closed
    395: lambda: parameter_table(True),                      # parameter folders, open
    400: lambda: bus(False),                                 # Modbus driver, closed
    399: lambda: bus(True),                                  # Modbus driver, open
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "folder-icons")
    os.makedirs(out, exist_ok=True)
    for icon_id, draw in sorted(ICONS.items()):
        with open(os.path.join(out, "%d.png" % icon_id), "wb") as f:
            f.write(draw().png())
    with open(os.path.join(here, "folder_icons.qrc"), "w") as f:
        f.write("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/folder-icons\">\n")
        for icon_id in sorted(ICONS):
            f.write("    <file alias=\"%d.png\">folder-icons/%d.png</file>\n" % (icon_id, icon_id))
        f.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
