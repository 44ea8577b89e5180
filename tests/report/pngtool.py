#!/usr/bin/env python3
"""Screenshots of the report, with Python's zlib alone: 8-bit RGB or RGBA
PNG files, not interlaced (what Chromium writes).

Usage: pngtool.py colours SHOT.png [RGB[:LEAST]...]
       pngtool.py blankright SHOT.png COLUMNS
       pngtool.py rules SHOT.png RGB
       pngtool.py crop SHOT.png TOP HEIGHT OUT.png
       pngtool.py stack OUT.png TOP.png BOTTOM.png

colours: prints the number of pixels, of distinct colours and of pixels near
each given colour (hex RRGGBB, within 24 per channel), and exits 1 when every
pixel has the same colour, or when fewer than 0.5% of the pixels (or LEAST
pixels, where given) are near a given colour (a part of the page that must
show, such as the histograms' fill or a thin line's colour): a blank or
broken render.
blankright: exits 1 when a pixel of the last COLUMNS columns is not white:
something drawn past the page's right margin, as a heading too wide for
the window.
rules: prints the numbers (from 0) of the rows that are a horizontal rule of
the colour RGB: at least 90% of their pixels within 4 of it per channel
(the page's section borders, to crop a section).
crop: writes the rows TOP .. TOP + HEIGHT - 1 of SHOT.png to OUT.png, as RGB.
stack: writes TOP.png above BOTTOM.png (of the same width) to OUT.png, as RGB.
"""
import struct
import sys
import zlib
from collections import Counter


def add_bytes(a, b):
    """The bytes of a and b added one by one, mod 256: in one sum of two
    large integers, the carries kept from crossing the bytes (the only
    filter Chromium uses when it encodes for speed, Up, in C speed)."""
    n = len(a)
    low, high = int.from_bytes(b"\x7f" * n, "big"), int.from_bytes(b"\x80" * n, "big")
    x, y = int.from_bytes(a, "big"), int.from_bytes(b, "big")
    return (((x & low) + (y & low)) ^ ((x ^ y) & high)).to_bytes(n, "big")


def pixels(row, bpp):
    """The colours of a row's pixels, counted: {(r, g, b): n}."""
    counts = Counter(zip(*[iter(row)] * bpp))
    if bpp == 3:
        return counts
    rgb = Counter()
    for pixel, n in counts.items():
        rgb[pixel[:3]] += n
    return rgb


def count_rows(rows, bpp):
    """Each row's colours counted, a row seen before taken from the first."""
    seen, counted = {}, []
    for row in rows:
        if row not in seen:
            seen[row] = pixels(row, bpp)
        counted.append(seen[row])
    return counted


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
            line = bytearray(add_bytes(line, previous))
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


def encode(path, width, rows, bpp):
    """Writes RGB rows (dropping alpha) as a PNG."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = bytearray()
    for row in rows:
        raw.append(0)  # filter: none
        raw += row if bpp == 3 else bytes(b for i, b in enumerate(row) if i % 4 != 3)
    header = struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def rules(path, hexrgb):
    width, _, bpp, rows = decode(path)
    rgb = bytes.fromhex(hexrgb)
    for y, counts in enumerate(count_rows(rows, bpp)):
        near = sum(n for c, n in counts.items() if all(abs(c[i] - rgb[i]) <= 4 for i in range(3)))
        if near * 10 >= width * 9:
            print(y)


def crop(path, top, height, out):
    width, _, bpp, rows = decode(path)
    encode(out, width, rows[top:top + height], bpp)


def stack(out, top, bottom):
    width, _, bpp, rows = decode(top)
    width2, _, bpp2, rows2 = decode(bottom)
    if width2 != width:
        sys.exit("FAIL: %s is %d pixels wide, %s %d" % (top, width, bottom, width2))
    rgb = lambda rows, bpp: [row if bpp == 3 else bytes(b for i, b in enumerate(row) if i % 4 != 3) for row in rows]
    encode(out, width, rgb(rows, bpp) + rgb(rows2, bpp2), 3)


def colours(path, wanted):
    width, height, bpp, rows = decode(path)
    counts = Counter()
    for row_counts in count_rows(rows, bpp):
        counts.update(row_counts)
    total = width * height
    report = "%d x %d pixels, %d colours" % (width, height, len(counts))
    status = 0 if len(counts) > 1 else 1
    for spec in wanted:
        hexrgb, _, least = spec.partition(":")
        rgb = bytes.fromhex(hexrgb)
        near = sum(n for c, n in counts.items() if all(abs(c[i] - rgb[i]) <= 24 for i in range(3)))
        report += ", %d near #%s" % (near, hexrgb)
        if near < (int(least) if least else total / 200):
            status = 1
    print(report)
    sys.exit(status)


def blankright(path, columns):
    width, _, bpp, rows = decode(path)
    for y, row in enumerate(rows):
        for x in range(width - columns, width):
            if row[x * bpp:x * bpp + 3] != b"\xff\xff\xff":
                print("FAIL: pixel (%d, %d) is drawn, past the right margin" % (x, y))
                sys.exit(1)


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "colours":
        colours(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) == 4 and sys.argv[1] == "blankright":
        blankright(sys.argv[2], int(sys.argv[3]))
    elif len(sys.argv) == 4 and sys.argv[1] == "rules":
        rules(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 6 and sys.argv[1] == "crop":
        crop(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])
    elif len(sys.argv) == 5 and sys.argv[1] == "stack":
        stack(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit(__doc__)
