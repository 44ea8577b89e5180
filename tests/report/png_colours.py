#!/usr/bin/env python3
"""Tells whether a screenshot shows a drawn page, not a blank or broken one.

Usage: png_colours.py SHOT.png [RGB...]

Decodes the PNG (8-bit RGB or RGBA, not interlaced: what Chromium writes)
with zlib alone and prints the number of pixels, of distinct colours and of
pixels near each given colour (hex RRGGBB, within 24 per channel). Exits 1
when every pixel has the same colour, or when fewer than 0.5% of the pixels
are near a given colour (a part of the page that must show, such as the
histograms' fill).
"""
import struct
import sys
import zlib


def decode(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("FAIL: %s is not a PNG" % path)
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat.append(chunk)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit("FAIL: %s: depth %d, colour type %d, interlace %d not handled" % (path, depth, colour, interlace))
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, previous))
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = previous[i]
                c = previous[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, bpp, rows


def main():
    path, wanted = sys.argv[1], sys.argv[2:]
    width, height, bpp, rows = decode(path)
    counts = {}
    for row in rows:
        for i in range(0, len(row), bpp):
            pixel = row[i:i + 3]
            counts[pixel] = counts.get(pixel, 0) + 1
    total = width * height
    report = "%d x %d pixels, %d colours" % (width, height, len(counts))
    status = 0 if len(counts) > 1 else 1
    for hexrgb in wanted:
        rgb = bytes.fromhex(hexrgb)
        near = sum(n for c, n in counts.items() if all(abs(c[i] - rgb[i]) <= 24 for i in range(3)))
        report += ", %d near #%s" % (near, hexrgb)
        if near * 200 < total:
            status = 1
    print(report)
    sys.exit(status)


if __name__ == "__main__":
    main()
