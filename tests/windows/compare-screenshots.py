#!/usr/bin/env python3
"""Compares two window screenshots (xwd files): the Standalone's editor drawn by the Linux build
and by the Windows build under wine (or another build, named by the fourth argument: the aarch64
one under qemu). Prints the sizes and the measured difference, writes both and their difference
as PNG files, and fails when the other one shows no drawn editor or differs beyond what its text
drawing (GDI on Windows, FreeType here) explains.
Usage: compare-screenshots.py <linux.xwd> <other.xwd> <output folder> [<name of the other build>]"""

import os
import struct
import sys
import zlib

# The editor fills the window with its artwork: most of its pixels must match the Linux
# drawing. The difference allowed covers the text, which the Windows build draws with GDI.
PIXEL_TOLERANCE = 24  # per channel, out of 255: antialiasing and gamma of the same shapes
MAX_DIFFERING_FRACTION = 0.02  # measured: 0.5%, all of it text
MIN_COLOURS = 64  # fewer: a blank or unpainted window


def read_xwd(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    if pixmap_format != 2 or bits_per_pixel != 32:
        sys.exit(f"compare-screenshots: {path}: not a 32-bit ZPixmap xwd file")
    offset = header_size + 12 * ncolors
    order = "<" if byte_order == 0 else ">"
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    pixels = []
    for y in range(height):
        row = struct.unpack_from(f"{order}{width}I", data, offset + y * bytes_per_line)
        pixels.append([tuple((p & m) >> s for m, s in zip(masks, shifts)) for p in row])
    return width, height, pixels


def write_png(path, width, height, pixels):
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    lw, lh, linux = read_xwd(sys.argv[1])
    ww, wh, windows = read_xwd(sys.argv[2])
    out = sys.argv[3]
    name = sys.argv[4] if len(sys.argv) == 5 else "Windows"
    os.makedirs(out, exist_ok=True)

    width, height = min(lw, ww), min(lh, wh)
    differing = 0
    total_difference = 0
    diff_pixels = []
    for y in range(height):
        row = []
        for x in range(width):
            a, b = linux[y][x], windows[y][x]
            d = max(abs(p - q) for p, q in zip(a, b))
            total_difference += sum(abs(p - q) for p, q in zip(a, b))
            differing += d > PIXEL_TOLERANCE
            row.append((min(255, d * 4),) * 3)
        diff_pixels.append(row)

    colours = len({p for row in windows for p in row})
    count = width * height
    fraction = differing / count
    write_png(os.path.join(out, "linux.png"), lw, lh, linux)
    write_png(os.path.join(out, name.lower() + ".png"), ww, wh, windows)
    write_png(os.path.join(out, "difference.png"), width, height, diff_pixels)

    print(f"compare-screenshots: Linux {lw}x{lh}, {name} {ww}x{wh}; {colours} colours on {name}; "
          f"{differing} of {count} pixels ({100 * fraction:.2f}%) differ by more than {PIXEL_TOLERANCE}/255, "
          f"mean absolute difference {total_difference / (3 * count):.2f}/255 per channel")

    failures = []
    if (lw, lh) != (ww, wh):
        failures.append("the windows differ in size")
    if colours < MIN_COLOURS:
        failures.append(f"the {name} window shows no drawn editor")
    if fraction > MAX_DIFFERING_FRACTION:
        failures.append(f"more than {100 * MAX_DIFFERING_FRACTION:.0f}% of the pixels differ")
    for failure in failures:
        print(f"compare-screenshots: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
