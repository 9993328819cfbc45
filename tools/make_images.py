#!/usr/bin/env python3
"""Draws the bundled game's textures and those of the end-to-end test's data
folder as small PNG files. Run from anywhere; it writes into data/Textures and
tests/end_to_end/good/Textures of this checkout. Only the standard library is
used, and the output is the same on every run."""

import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write_png(path, pixels):
    """pixels: rows (top first) of (r, g, b, a) tuples, 0-255."""
    height = len(pixels)
    width = len(pixels[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9))
           + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(png)


def canvas(width, height, colour=(0, 0, 0, 0)):
    return [[colour for _ in range(width)] for _ in range(height)]


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def clamp01(v):
    return max(0.0, min(1.0, v))


# 5x7 letters of the logo.
GLYPHS = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
}


def logo_cells(word):
    """Grid of booleans for the word with one empty cell around it."""
    columns = len(word) * 6 - 1 + 2
    cells = [[False] * columns for _ in range(9)]
    for i, letter in enumerate(word):
        for y, row in enumerate(GLYPHS[letter]):
            for x, mark in enumerate(row):
                if mark == "#":
                    cells[y + 1][1 + i * 6 + x] = True
    return cells


def logo(scale=4):
    cells = logo_cells("TREL")
    h, w = len(cells) * scale, len(cells[0]) * scale
    img = canvas(w, h)
    top, bottom = (255, 214, 92, 255), (240, 96, 48, 255)
    outline = (60, 24, 40, 255)
    for y in range(h):
        for x in range(w):
            cy, cx = y // scale, x // scale
            if cells[cy][cx]:
                img[y][x] = mix(top, bottom, (y - scale) / (h - 2 * scale))
            else:
                # a one-pixel rim around the letters
                for ny, nx in ((y - 1, x), (y + 1, x), (y, x - 1), (y, x + 1)):
                    if 0 <= ny < h and 0 <= nx < w and cells[ny // scale][nx // scale]:
                        img[y][x] = outline
    return img


def logo_glow(scale=4):
    cells = logo_cells("TREL")
    h, w = len(cells) * scale, len(cells[0]) * scale
    img = canvas(w, h)
    radius = 2.5 * scale
    solid = [(y, x) for y in range(h) for x in range(w) if cells[y // scale][x // scale]]
    for y in range(h):
        for x in range(w):
            d = min(math.hypot(y - sy, x - sx) for sy, sx in solid[::2])
            a = clamp01(1.0 - d / radius)
            # The glow pass adds colour whatever the alpha, so the colour
            # fades with it: a clear pixel must be black, not clear orange.
            k = a * a
            img[y][x] = (int(255 * k), int(170 * k), int(80 * k), int(255 * k))
    return img


def spark(size=16):
    img = canvas(size, size)
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            dx, dy = abs(x - c), abs(y - c)
            star = clamp01(1.0 - (dx * dy) / 3.0 - math.hypot(dx, dy) / (size * 0.55))
            core = clamp01(1.0 - math.hypot(dx, dy) / 3.0)
            a = clamp01(star + core)
            img[y][x] = mix((255, 220, 120, 0), (255, 255, 240, 255), a)[:3] + (int(255 * a),)
    return img


def soft_dot(size=16):
    img = canvas(size, size)
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            a = clamp01(1.0 - math.hypot(x - c, y - c) / (size / 2))
            img[y][x] = (255, 255, 255, int(255 * a * a))
    return img


def solid(colour, size=8):
    return canvas(size, size, colour)


def player(img, ox, oy):
    body, shade, dark = (70, 200, 190, 255), (40, 150, 150, 255), (20, 40, 50, 255)
    for y in range(32):
        for x in range(32):
            dx, dy = x - 15.5, y - 17.5
            if (dx / 13) ** 2 + (dy / 12.5) ** 2 <= 1:
                edge = (dx / 13) ** 2 + (dy / 12.5) ** 2 > 0.8
                img[oy + y][ox + x] = dark if edge else (shade if dy > 5 else body)
            # feet
            if 27 <= y <= 30 and (6 <= x <= 11 or 20 <= x <= 25):
                img[oy + y][ox + x] = dark
    for ex in (11, 20):  # eyes looking right
        for y in range(11, 18):
            for x in range(ex - 2, ex + 3):
                if ((x - ex) / 2.6) ** 2 + ((y - 14.5) / 3.6) ** 2 <= 1:
                    img[oy + y][ox + x] = (255, 255, 255, 255)
        for y in range(13, 17):
            for x in range(ex, ex + 2):
                img[oy + y][ox + x] = dark


def creature(img, ox, oy, bob=0, feet=((0, 0), (0, 0)), blink=False):
    """The player's creature in one pose: its body raised by bob pixels, each
    foot moved by (dx, dy), its eyes shut when blinking."""
    body, shade, dark = (70, 200, 190, 255), (40, 150, 150, 255), (20, 40, 50, 255)
    for y in range(32):
        for x in range(32):
            dx, dy = x - 15.5, y - 17.5 + bob
            if (dx / 13) ** 2 + (dy / 12.5) ** 2 <= 1 and y <= 28:
                edge = (dx / 13) ** 2 + (dy / 12.5) ** 2 > 0.8
                img[oy + y][ox + x] = dark if edge else (shade if dy > 5 else body)
    for (fx, fy), left in zip(feet, (6, 20)):
        for y in range(27 + fy, 31 + fy):
            for x in range(left + fx, left + fx + 6):
                if 0 <= y < 32 and 0 <= x < 32:
                    img[oy + y][ox + x] = dark
    for ex in (11, 20):  # eyes looking right
        if blink:
            for x in range(ex - 2, ex + 3):
                img[oy + 15 - bob][ox + x] = dark
            continue
        for y in range(11, 18):
            for x in range(ex - 2, ex + 3):
                if ((x - ex) / 2.6) ** 2 + ((y - 14.5) / 3.6) ** 2 <= 1:
                    img[oy + y - bob][ox + x] = (255, 255, 255, 255)
        for y in range(13, 17):
            for x in range(ex, ex + 2):
                img[oy + y - bob][ox + x] = dark


def creature_frames():
    """Row 0: four walking steps, the feet taking turns and the body rising
    between them; row 1: standing, then the breath and blink of idling."""
    img = canvas(128, 64)
    steps = [(0, ((-2, 0), (2, -2))), (2, ((0, -1), (0, 0))),
             (0, ((2, -2), (-2, 0))), (2, ((0, 0), (0, -1)))]
    for i, (bob, feet) in enumerate(steps):
        creature(img, 32 * i, 0, bob, feet)
    creature(img, 0, 32)
    creature(img, 32, 32, bob=-1, blink=True)
    return img


def coin(img, ox, oy):
    for y in range(16):
        for x in range(16):
            d = ((x - 7.5) / 6.5) ** 2 + ((y - 7.5) / 7.5) ** 2
            if d <= 1:
                img[oy + y][ox + x] = (150, 100, 20, 255) if d > 0.7 else (
                    (255, 230, 110, 255) if x < 7 else (245, 190, 50, 255))
            if 5 <= y <= 10 and x == 7:
                img[oy + y][ox + x] = (255, 250, 200, 255)


def heart(img, ox, oy):
    for y in range(16):
        for x in range(16):
            u, v = (x - 7.5) / 7.0, (7.0 - y) / 7.0
            inside = (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
            if inside:
                img[oy + y][ox + x] = (235, 60, 80, 255) if y > 4 or x > 10 or x < 3 else (
                    (255, 140, 150, 255))


def sprites_atlas():
    img = canvas(64, 64)
    player(img, 0, 0)
    coin(img, 32, 0)
    heart(img, 48, 0)
    return img


def sky():
    top, bottom = (96, 160, 230, 255), (200, 230, 250, 255)
    return [[mix(top, bottom, y / 63)] * 4 for y in range(64)]


def hills():
    w, h = 128, 48
    img = canvas(w, h)
    for x in range(w):
        far = 18 + 8 * math.sin(x / w * 2 * math.pi) + 3 * math.sin(x / w * 6 * math.pi)
        near = 30 + 6 * math.sin(x / w * 4 * math.pi + 1.0)
        for y in range(h):
            if y >= near:
                img[y][x] = (70, 150, 80, 255)
            elif y >= far:
                img[y][x] = (120, 185, 120, 255)
    return img


def cloud():
    w, h = 48, 24
    img = canvas(w, h)
    blobs = [(14, 14, 9), (26, 10, 10), (36, 14, 8), (22, 16, 9)]
    for y in range(h):
        for x in range(w):
            if any(math.hypot(x - bx, y - by) <= r for bx, by, r in blobs):
                img[y][x] = (250, 252, 255, 240) if y < 15 else (215, 225, 240, 240)
    return img


def ground():
    img = canvas(32, 32)
    for y in range(32):
        for x in range(32):
            if y < 6 + (2 if (x // 4) % 2 else 0):
                img[y][x] = (90, 180, 70, 255)
            elif (x * 7 + y * 13) % 23 == 0:
                img[y][x] = (110, 80, 50, 255)
            else:
                img[y][x] = (140, 100, 60, 255)
    return img


def panel():
    img = canvas(16, 16)
    for y in range(16):
        for x in range(16):
            corner = min(x, 15 - x) + min(y, 15 - y)
            if corner >= 2:
                edge = x in (0, 15) or y in (0, 15) or corner == 2
                img[y][x] = (255, 255, 255, 200) if edge else (20, 30, 60, 180)
    return img


def quarters():
    """The end-to-end test's atlas: its top half holds four colours, one per
    quarter, and its bottom half, which no image uses, is black."""
    img = canvas(16, 16, (0, 0, 0, 255))
    colours = [[(255, 255, 0, 255), (255, 0, 255, 255)],
               [(0, 255, 255, 255), (255, 255, 255, 255)]]
    for y in range(8):
        for x in range(16):
            img[y][x] = colours[y // 4][x // 8]
    return img


def main():
    game = os.path.join(ROOT, "data", "Textures")
    write_png(os.path.join(game, "DebugSprite.png"), solid((255, 255, 255, 255)))
    write_png(os.path.join(game, "particle.png"), soft_dot())
    write_png(os.path.join(game, "logo.png"), logo())
    write_png(os.path.join(game, "logo_glow.png"), logo_glow())
    write_png(os.path.join(game, "spark.png"), spark())
    write_png(os.path.join(game, "sprites.png"), sprites_atlas())
    write_png(os.path.join(game, "creature.png"), creature_frames())
    write_png(os.path.join(game, "sky.png"), sky())
    write_png(os.path.join(game, "hills.png"), hills())
    write_png(os.path.join(game, "cloud.png"), cloud())
    write_png(os.path.join(game, "ground.png"), ground())
    write_png(os.path.join(game, "panel.png"), panel())

    test = os.path.join(ROOT, "tests", "end_to_end", "good", "Textures")
    write_png(os.path.join(test, "red.png"), solid((255, 0, 0, 255)))
    write_png(os.path.join(test, "green.png"), solid((0, 255, 0, 255)))
    write_png(os.path.join(test, "blue.png"), solid((0, 0, 255, 255)))
    write_png(os.path.join(test, "quarters.png"), quarters())


if __name__ == "__main__":
    main()
