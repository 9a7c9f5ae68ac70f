#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Turns an X window dump (xwd, 24 or 32 bits per pixel, ZPixmap) into a PNG, with nothing
# but Python's standard library: xwd2png.py IN.xwd OUT.png
import struct
import sys
import zlib


def write_png(target, width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    png = (b"\x89PNG\r\n\x1a\n" +
           chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
    open(target, "wb").write(png)


def stone(diffuse, normal, specular, size=128):
    import math
    import random
    random.seed(7)
    bumps = [(random.random() * size, random.random() * size, 6 + random.random() * 14)
             for _ in range(40)]

    def height(x, y):
        value = 0.0
        for bx, by, radius in bumps:
            dx = min(abs(x - bx), size - abs(x - bx))
            dy = min(abs(y - by), size - abs(y - by))
            value += max(0.0, 1.0 - (dx * dx + dy * dy) / (radius * radius))
        return value

    heights = [[height(x, y) for x in range(size)] for y in range(size)]
    images = {diffuse: bytearray(), normal: bytearray(), specular: bytearray()}
    for y in range(size):
        for image in images.values():
            image.append(0)
        for x in range(size):
            h = heights[y][x]
            grain = random.randint(-12, 12)
            shade = int(max(0, min(255, 120 + 50 * h + grain)))
            images[diffuse] += bytes((shade, int(shade * 0.95), int(shade * 0.85)))
            gx = heights[y][(x + 1) % size] - heights[y][x - 1]
            gy = heights[(y + 1) % size][x] - heights[y - 1][x]
            length = math.sqrt(gx * gx + gy * gy + 1.0)
            images[normal] += bytes((int(128 - 127 * gx / length), int(128 - 127 * gy / length),
                                     int(255 / length)))
            gloss = int(max(0, min(255, 60 + 120 * h)))
            images[specular] += bytes((gloss, gloss, gloss))
    for target, rows in images.items():
        write_png(target, size, size, rows)


def main(source, target):
    data = open(source, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    colour_count = fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        sys.exit("only 24- and 32-bit ZPixmap dumps are read")
    pixels = data[header_size + 12 * colour_count:]
    step = bits_per_pixel // 8
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [shift(m) for m in (red_mask, green_mask, blue_mask)]
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        line = pixels[y * bytes_per_line:(y + 1) * bytes_per_line]
        for x in range(width):
            chunk = line[x * step:x * step + step]
            value = int.from_bytes(chunk, "little" if order == "<" else "big")
            rows += bytes(((value >> s) & 0xFF) for s in shifts)

    write_png(target, width, height, rows)


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--stone":
        stone(*sys.argv[2:])
        sys.exit(0)
    if len(sys.argv) != 3:
        sys.exit("usage: xwd2png.py IN.xwd OUT.png")
    main(sys.argv[1], sys.argv[2])
