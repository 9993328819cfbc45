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


# Empty cells around the letters: room for the glow to fade out before the
# texture's edge, where the quad's hard border would show.
LOGO_MARGIN = 3


def logo_cells(word):
    """Grid of booleans for the word with LOGO_MARGIN empty cells around it."""
    m = LOGO_MARGIN
    columns = len(word) * 6 - 1 + 2 * m
    cells = [[False] * columns for _ in range(7 + 2 * m)]
    for i, letter in enumerate(word):
        for y, row in enumerate(GLYPHS[letter]):
            for x, mark in enumerate(row):
                if mark == "#":
                    cells[y + m][m + i * 6 + x] = True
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
                letters = (y - LOGO_MARGIN * scale) / ((7 * scale) - 1)
                img[y][x] = mix(top, bottom, clamp01(letters))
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
    radius = 2.5 * scale  # less than the margin: the glow is gone at the edge
    solid = [(y, x) for y in range(h) for x in range(w) if cells[y // scale][x // scale]]
    for y in range(h):
        for x in range(w):
            # Every solid pixel counts: skipping some leaves stripes.
            d = min((math.hypot(y - sy, x - sx) for sy, sx in solid
                     if abs(y - sy) < radius and abs(x - sx) < radius), default=radius)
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


# Sheets keep every picture inside a cell with clear pixels all round, and
# images take whole cells: linear filtering at an image's edge then reads its
# own clear border, never the neighbouring picture.
CELL = 32


def coin(img, ox, oy):
    """A 16-pixel coin in the middle of the cell at (ox, oy)."""
    ox, oy = ox + 8, oy + 8
    for y in range(16):
        for x in range(16):
            d = ((x - 7.5) / 6.5) ** 2 + ((y - 7.5) / 7.5) ** 2
            if d <= 1:
                img[oy + y][ox + x] = (150, 100, 20, 255) if d > 0.7 else (
                    (255, 230, 110, 255) if x < 7 else (245, 190, 50, 255))
            if 5 <= y <= 10 and x == 7:
                img[oy + y][ox + x] = (255, 250, 200, 255)


def coin_glow(img, ox, oy):
    """The coin's halo: white that a sprite's glow colour tints, fading out
    well inside the cell."""
    c = (CELL - 1) / 2
    for y in range(CELL):
        for x in range(CELL):
            r = math.hypot(x - c, y - c)
            a = clamp01(1.0 - (r - 5.0) / 9.0) ** 2
            img[oy + y][ox + x] = (int(255 * a),) * 3 + (int(255 * a),)


def heart(img, ox, oy):
    """A heart of about 16 pixels, whole, in the middle of the cell."""
    for y in range(CELL):
        for x in range(CELL):
            # The curve spans u in [-1.14, 1.14] and v in [-1, 1.25].
            u, v = (x - 15.5) / 7.0, (17.0 - y) / 7.5
            inside = (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
            if inside:
                shine = v > 0.55 and -0.9 < u < -0.2
                img[oy + y][ox + x] = (255, 140, 150, 255) if shine else (235, 60, 80, 255)


def sprites_atlas():
    img = canvas(2 * CELL, CELL)
    coin(img, 0, 0)
    heart(img, CELL, 0)
    return img


def sprites_glow():
    """The glow of the sprites sheet, cell for cell: only the coin glows."""
    img = canvas(2 * CELL, CELL, (0, 0, 0, 0))
    coin_glow(img, 0, 0)
    return img


def triangle_wave(t):
    """0 at whole numbers, 1 half way between."""
    return 1.0 - abs((t % 1.0) * 2.0 - 1.0)


def hedgehog(img, ox, oy, step=0):
    """Walking to the right, its feet swapped on step 1, in a 40x32 cell."""
    spine, tip, skin, dark = (110, 75, 50, 255), (70, 45, 30, 255), (225, 185, 135, 255), (30, 20, 20, 255)
    cx, cy = 19.0, 20.0
    for y in range(32):
        for x in range(40):
            dx, dy = (x - cx) / 13.0, (y - cy) / 8.0
            rho, angle = math.hypot(dx, dy), math.atan2(dy, dx)
            back = dy < 0.3 and dx < 0.6
            spikes = 1.0 + 0.45 * triangle_wave(angle * 14 / math.pi)
            if back and rho <= spikes:
                img[oy + y][ox + x] = tip if rho > 1.0 else spine
            elif rho <= 1.0:
                img[oy + y][ox + x] = skin
    for left in ((9, 22) if step == 0 else (12, 25)):
        for y in range(27, 30):
            for x in range(left, left + 4):
                img[oy + y][ox + x] = dark
    for y in range(19, 22):  # the nose, at the front of the snout
        for x in range(31, 34):
            img[oy + y][ox + x] = dark
    for y in range(16, 18):
        for x in range(25, 27):
            img[oy + y][ox + x] = dark


def hedgehog_ball(img, ox, oy, reach):
    """Rolled up, its spines standing out by reach (0 to 1), in a 40x32 cell."""
    spine, tip = (110, 75, 50, 255), (200, 70, 50, 255) if reach > 0.5 else (70, 45, 30, 255)
    cx, cy, radius = 19.5, 17.0, 8.5
    for y in range(32):
        for x in range(40):
            rho = math.hypot(x - cx, y - cy) / radius
            spikes = 1.0 + (0.2 + 0.45 * reach) * triangle_wave(
                math.atan2(y - cy, x - cx) * 16 / math.pi)
            if rho <= spikes:
                img[oy + y][ox + x] = tip if rho > 1.0 else spine


def hedgehog_frames():
    """Two steps of walking, then rolling up and the spines standing out."""
    img = canvas(160, 32)
    hedgehog(img, 0, 0, 0)
    hedgehog(img, 40, 0, 1)
    hedgehog_ball(img, 80, 0, 0.0)
    hedgehog_ball(img, 120, 0, 1.0)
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
    """A puffy cloud, soft as things far away look; the level marks the
    clouds with a blur effect."""
    w, h = 48, 32
    img = canvas(w, h)
    blobs = [(14, 17, 9), (26, 13, 10), (36, 17, 8), (22, 19, 9)]
    for y in range(h):
        for x in range(w):
            if any(math.hypot(x - bx, y - by) <= r for bx, by, r in blobs):
                img[y][x] = (250, 252, 255, 240) if y < 18 else (215, 225, 240, 240)
    return blurred(img)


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


def panel(w, h):
    """A rounded dark panel with a light rim, drawn at the size it is shown so
    that the rim is not stretched."""
    img = canvas(w, h)
    for y in range(h):
        for x in range(w):
            corner = min(x, w - 1 - x) + min(y, h - 1 - y)
            if corner >= 2:
                edge = x in (0, w - 1) or y in (0, h - 1) or corner == 2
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


def blurred(img, passes=3):
    """img softened by passes of a 3x3 box blur (premultiplied, so clear
    pixels do not darken the edge). Rows wrap round, so a texture that tiles
    sideways still does."""
    h, w = len(img), len(img[0])
    for _ in range(passes):
        out = canvas(w, h)
        for y in range(h):
            for x in range(w):
                total = [0.0, 0.0, 0.0, 0.0]
                for ny in range(max(0, y - 1), min(h, y + 2)):
                    for nx in (x - 1, x, (x + 1) % w):
                        r, g, b, a = img[ny][nx]
                        total[0] += r * a
                        total[1] += g * a
                        total[2] += b * a
                        total[3] += a
                a = total[3] / 9.0
                rgb = tuple(int(round(c / total[3])) if total[3] else 0 for c in total[:3])
                out[y][x] = rgb + (int(round(a)),)
        img = out
    return img


def ledge():
    """A floating strip of meadow, 96x16: grass on earth, a clear pixel all
    round."""
    w, h = 96, 16
    img = canvas(w, h)
    for y in range(1, h - 1):
        for x in range(1, w - 1):
            if y < 5 + (1 if (x // 4) % 2 else 0):
                img[y][x] = (90, 180, 70, 255)
            elif y == h - 2 or (x * 7 + y * 13) % 23 == 0:
                img[y][x] = (110, 80, 50, 255)
            else:
                img[y][x] = (140, 100, 60, 255)
    return img


def main():
    game = os.path.join(ROOT, "data", "Textures")
    write_png(os.path.join(game, "DebugSprite.png"), solid((255, 255, 255, 255)))
    write_png(os.path.join(game, "particle.png"), soft_dot())
    write_png(os.path.join(game, "logo.png"), logo())
    write_png(os.path.join(game, "logo_glow.png"), logo_glow())
    write_png(os.path.join(game, "spark.png"), spark())
    write_png(os.path.join(game, "sprites.png"), sprites_atlas())
    write_png(os.path.join(game, "sprites_glow.png"), sprites_glow())
    write_png(os.path.join(game, "hedgehog.png"), hedgehog_frames())
    write_png(os.path.join(game, "creature.png"), creature_frames())
    write_png(os.path.join(game, "sky.png"), sky())
    write_png(os.path.join(game, "hills.png"), hills())
    write_png(os.path.join(game, "cloud.png"), cloud())
    write_png(os.path.join(game, "ledge.png"), ledge())
    write_png(os.path.join(game, "ground.png"), ground())
    write_png(os.path.join(game, "panel.png"), panel(112, 24))
    write_png(os.path.join(game, "pause_panel.png"), panel(128, 48))

    test = os.path.join(ROOT, "tests", "end_to_end", "good", "Textures")
    write_png(os.path.join(test, "red.png"), solid((255, 0, 0, 255)))
    write_png(os.path.join(test, "green.png"), solid((0, 255, 0, 255)))
    write_png(os.path.join(test, "blue.png"), solid((0, 0, 255, 255)))
    write_png(os.path.join(test, "quarters.png"), quarters())


if __name__ == "__main__":
    main()
