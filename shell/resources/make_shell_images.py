#!/usr/bin/python3
"""Draws the splash picture (420 x 240) and the About box logo (128 x 157).

Run once after a change; the PNGs are committed beside this script and
compiled into the program from shell_images.qrc. Shapes are filled with 3 x 3
supersampling inside their bounding boxes, so edges are smooth and the script
stays quick. The program paints its name and version over the splash picture.
"""
import math
import os
import struct
import zlib

SAMPLES = 3


class Canvas:
    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.pixels = [[background(x, y) for x in range(width)] for y in range(height)]

    def shape(self, inside, colour, box, alpha=1.0):
        x0, y0, x1, y1 = box
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)) + 1)):
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)) + 1)):
                hits = sum(1 for sy in range(SAMPLES) for sx in range(SAMPLES)
                           if inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES))
                if hits:
                    self.blend(x, y, colour, alpha * hits / (SAMPLES * SAMPLES))

    def blend(self, x, y, colour, cover):
        r, g, b, a = self.pixels[y][x]
        cr, cg, cb = colour
        out_a = cover + a / 255 * (1 - cover)
        mix = lambda c, d: round((c * cover + d * a / 255 * (1 - cover)) / out_a)
        self.pixels[y][x] = (mix(cr, r), mix(cg, g), mix(cb, b), round(out_a * 255))

    def rect(self, x0, y0, x1, y1, colour, alpha=1.0):
        self.shape(lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour, (x0, y0, x1, y1), alpha)

    def circle(self, cx, cy, r, colour, alpha=1.0):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour,
                   (cx - r, cy - r, cx + r, cy + r), alpha)

    def ring(self, cx, cy, r_out, r_in, colour):
        self.shape(lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out, colour,
                   (cx - r_out, cy - r_out, cx + r_out, cy + r_out))

    def polygon(self, points, colour, alpha=1.0):
        def inside(px, py):
            result = False
            j = len(points) - 1
            for i, (xi, yi) in enumerate(points):
                xj, yj = points[j]
                if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                    result = not result
                j = i
            return result
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.shape(inside, colour, (min(xs), min(ys), max(xs), max(ys)), alpha)

    def wave(self, x0, x1, base, amplitude, period, thickness, colour, alpha=1.0):
        def inside(x, y):
            centre = base + amplitude * math.sin(2 * math.pi * (x - x0) / period)
            return x0 <= x <= x1 and abs(y - centre) <= thickness / 2
        self.shape(inside, colour, (x0, base - amplitude - thickness, x1, base + amplitude + thickness), alpha)

    def png(self):
        raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in self.pixels)
        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def vertical_gradient(top, bottom, height):
    def colour(_x, y):
        t = y / max(1, height - 1)
        return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
    return colour


def meter(canvas, cx, cy, scale):
    """A flow meter: a pipe through a round measuring head with a dial."""
    s = scale
    canvas.rect(cx - 60 * s, cy + 22 * s, cx + 60 * s, cy + 44 * s, (40, 48, 64))
    canvas.rect(cx - 60 * s, cy + 25 * s, cx + 60 * s, cy + 41 * s, (160, 172, 190))
    canvas.rect(cx - 60 * s, cy + 27 * s, cx + 60 * s, cy + 30 * s, (215, 222, 232))
    for fx in (-62, 52):
        canvas.rect(cx + fx * s, cy + 17 * s, cx + (fx + 10) * s, cy + 49 * s, (70, 80, 100))
    canvas.rect(cx - 9 * s, cy - 2 * s, cx + 9 * s, cy + 24 * s, (40, 48, 64))
    canvas.circle(cx, cy - 22 * s, 30 * s, (24, 40, 84))
    canvas.circle(cx, cy - 22 * s, 25 * s, (238, 244, 252))
    for k in range(9):
        angle = math.pi * (0.75 + 1.5 * k / 8)
        r0, r1 = 18 * s, 23 * s
        x0, y0 = cx + r0 * math.cos(angle), cy - 22 * s + r0 * math.sin(angle)
        canvas.circle(x0, y0, 1.3 * s, (24, 40, 84))
        canvas.circle(cx + r1 * 0.93 * math.cos(angle), cy - 22 * s + r1 * 0.93 * math.sin(angle), 0.9 * s,
                      (24, 40, 84))
    angle = -math.pi / 4
    tip = (cx + 20 * s * math.cos(angle), cy - 22 * s + 20 * s * math.sin(angle))
    side = (2 * s * math.cos(angle + math.pi / 2), 2 * s * math.sin(angle + math.pi / 2))
    canvas.polygon([(cx + side[0], cy - 22 * s + side[1]), tip, (cx - side[0], cy - 22 * s - side[1])],
                   (205, 40, 40))
    canvas.circle(cx, cy - 22 * s, 3 * s, (24, 40, 84))


def splash():
    width, height = 420, 240
    canvas = Canvas(width, height, vertical_gradient((18, 52, 102), (6, 118, 152), height))
    for k, alpha in enumerate((0.18, 0.12, 0.08)):
        canvas.wave(0, width, 196 + 12 * k, 7 - k, 120 + 30 * k, 5, (255, 255, 255), alpha)
    canvas.rect(0, 0, width, 3, (250, 196, 64))
    canvas.rect(0, height - 3, width, height, (250, 196, 64))
    meter(canvas, 330, 112, 1.0)
    return canvas


def about_logo():
    width, height = 128, 157
    canvas = Canvas(width, height, vertical_gradient((232, 240, 250), (188, 212, 236), height))
    canvas.rect(0, 0, width, 2, (24, 40, 84))
    canvas.rect(0, height - 2, width, height, (24, 40, 84))
    meter(canvas, 64, 78, 0.85)
    for k, alpha in enumerate((0.5, 0.3)):
        canvas.wave(6, width - 6, 132 + 9 * k, 4, 40, 3, (6, 118, 152), alpha)
    return canvas


IMAGES = {"splash.png": splash, "about_logo.png": about_logo}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "images")
    os.makedirs(out, exist_ok=True)
    for name, draw in sorted(IMAGES.items()):
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw().png())
    with open(os.path.join(here, "shell_images.qrc"), "w") as f:
        f.write("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/shell\">\n")
        for name in sorted(IMAGES):
            f.write("    <file alias=\"%s\">images/%s</file>\n" % (name, name))
        f.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
