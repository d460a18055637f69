#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the program's icon: a DIP chip whose eight lamps show 44, the
first byte most users send (00101100), and writes it as the program file's
.ico with the three classic images (32x32 in 2 colours, 32x32 and 16x16 in
16 colours); as PNGs for the desktop's hicolor theme and the window; and as
the Start-menu shortcuts' .ico, in full colour from 16 to 256 px, as PNG
images, which Windows since Vista reads in an .ico."""
import os
import struct
import sys
import zlib

# The 16-colour VGA palette, by index.
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, DARK_RED, GREY, DARK_GREY, RED, GREEN, YELLOW, WHITE = 0, 1, 7, 8, 9, 10, 11, 15
LAMPS = "00101100"


def colour_at(x, y):
    """The palette index at a point of the unit square, or None where clear."""
    body = 0.24 <= x <= 0.76 and 0.08 <= y <= 0.92
    if body:
        if (x - 0.5) ** 2 + (y - 0.08) ** 2 <= 0.075 ** 2:
            return None
        for i, lit in enumerate(LAMPS):
            top = 0.16 + i * 0.093
            if 0.40 <= x <= 0.60 and top <= y <= top + 0.06:
                return GREEN if lit == "1" else DARK_RED
        if x <= 0.28 or x >= 0.72 or y >= 0.88:
            return DARK_GREY
        return BLACK
    for i in range(8):
        top = 0.15 + i * 0.093
        if top <= y <= top + 0.05 and (0.10 <= x < 0.24 or 0.76 < x <= 0.90):
            return GREY
    return None


def render(size):
    rows = []
    for row in range(size):
        rows.append([colour_at((col + 0.5) / size, (row + 0.5) / size) for col in range(size)])
    return rows


def png(size):
    raw = b""
    for row in render(size):
        raw += b"\0" + b"".join(bytes(VGA[c]) + b"\xff" if c is not None else b"\0\0\0\0" for c in row)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def packed_rows(rows, bits):
    """Rows bottom-up, each padded to four bytes, as a DIB keeps them."""
    out = b""
    for row in reversed(rows):
        value, count, line = 0, 0, b""
        for index in row:
            value = (value << bits) | index
            count += bits
            if count == 8:
                line += bytes([value])
                value, count = 0, 0
        if count:
            line += bytes([value << (8 - count)])
        out += line + b"\0" * (-len(line) % 4)
    return out


def dib(size, colours):
    picture = render(size)
    if colours == 2:
        palette = [(0, 0, 0), (255, 255, 255)]
        # Light parts white, dark parts black: a lamp that is lit shows white.
        indices = [[0 if c is None else (1 if c in (GREY, GREEN, WHITE, YELLOW) else 0) for c in row]
                   for row in picture]
        bits = 1
    else:
        palette = VGA
        indices = [[0 if c is None else c for c in row] for row in picture]
        bits = 4
    mask = [[1 if c is None else 0 for c in row] for row in picture]
    pixels = packed_rows(indices, bits)
    clear = packed_rows(mask, 1)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, len(pixels) + len(clear), 0, 0,
                         len(palette), 0)
    colour_table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + colour_table + pixels + clear, bits


def ico(images):
    entries, blobs = b"", b""
    offset = 6 + 16 * len(images)
    for size, colours in images:
        blob, bits = dib(size, colours)
        entries += struct.pack("<BBBBHHII", size, size, colours, 0, 1, bits, len(blob), offset + len(blobs))
        blobs += blob
    return struct.pack("<HHH", 0, 1, len(images)) + entries + blobs


def png_ico(sizes):
    """An .ico whose images are PNGs; a size of 256 is written as 0."""
    entries, blobs = b"", b""
    offset = 6 + 16 * len(sizes)
    for size in sizes:
        blob = png(size)
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset + len(blobs))
        blobs += blob
    return struct.pack("<HHH", 0, 1, len(sizes)) + entries + blobs


SHORTCUT_SIZES = (16, 24, 32, 48, 256)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "window", "icons")
    with open(os.path.join(folder, "picaxe-terminal.ico"), "wb") as out:
        out.write(ico([(32, 2), (32, 16), (16, 16)]))
    for size in (16, 24, 32, 48, 64, 128, 256):
        with open(os.path.join(folder, "picaxe-terminal-%d.png" % size), "wb") as out:
            out.write(png(size))
    with open(os.path.join(folder, "picaxe-terminal-shortcut.ico"), "wb") as out:
        out.write(png_ico(SHORTCUT_SIZES))


if __name__ == "__main__":
    main()
