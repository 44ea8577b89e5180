#!/usr/bin/env python3
"""Checks a report page against the files it was made from, by parsing it.

Usage: check_page.py PAGE PLOTFILE PROGRAMOUT

PAGE is DATAFOLDER/ParHistos.html, PLOTFILE the DATAFOLDER/ParHistos.d it
shows, PROGRAMOUT the standard output of the program run that wrote the plot
file (its sweep-count lines "at k=K components, numsweeps=N"). Checks:
- the page parses as XML (xml.etree), with no script, no external resource;
- every SVG has width, height and viewBox;
- one panel per record of the plot file, so 3k panels per count with
  records; each panel's polyline has the record's point count; every point,
  mapped back through the panel's data-plot, data-x and data-y, lands on
  the plot file's number (within the rounding of a pixel position to 0.01);
- every bar's tooltip holds the plot file's x from, x to and height;
- the counts table and the counts chart's tooltips hold the program's
  sweep counts and their shares; a bar of a count with records links to
  its section.
Prints what is wrong and exits 1 on the first failed check group.
"""
import re
import sys
import xml.etree.ElementTree as ET

XHTML = "{http://www.w3.org/1999/xhtml}"
SVG = "{http://www.w3.org/2000/svg}"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def read_plot(path):
    """Records of the plot file: {(k, j): [(x, y), ...]} and their order."""
    with open(path, "rb") as f:
        lines = f.read().decode("ascii").replace("\r\n", "\n").split("\n")
    assert lines[-1] == "", "plot file ends with a line end"
    lines = lines[1:-1]
    records, order, i = {}, [], 0
    while i < len(lines):
        k, j = map(int, lines[i].split())
        n = int(lines[i + 1])
        points = [tuple(float(v) for v in line.split("\t")) for line in lines[i + 2:i + 2 + n]]
        records[(k, j)] = points
        order.append((k, j))
        i += 2 + n
    return records, order


def read_counts(path):
    counts = {}
    with open(path) as f:
        for line in f:
            m = re.fullmatch(r"at k=(\d+) components, numsweeps=(\d+)\n", line)
            if m:
                counts[int(m.group(1))] = int(m.group(2))
    return counts


def share(part, whole):
    """The page's share text: tenths of a percent, rounded half up."""
    tenths = (part * 2000 + whole) // (2 * whole)
    if part > 0 and tenths == 0:
        return "<0.1%"
    return "%d.%d%%" % (tenths // 10, tenths % 10)


def text_of(element):
    return "".join(element.itertext())


def check_self_contained(root, raw):
    for tag in ("script", "link", "img", "iframe", "object", "embed"):
        if list(root.iter(XHTML + tag)):
            fail("the page has a <%s> element" % tag)
    for element in root.iter():
        for name, value in element.attrib.items():
            if name == "src" or (name == "href" and not value.startswith("#")):
                fail("an external resource: %s=%r" % (name, value))
    if "url(" in raw or "@import" in raw:
        fail("the style loads something")
    for svg in root.iter(SVG + "svg"):
        for name in ("width", "height", "viewBox"):
            if name not in svg.attrib:
                fail("an SVG without %s: %r" % (name, svg.attrib))


def check_panels(root, records, order):
    panels = [svg for svg in root.iter(SVG + "svg") if svg.get("class") == "panel"]
    counts_with_records = sorted({k for k, _ in order})
    expected = sum(3 * k for k in counts_with_records)
    if len(panels) != expected or len(panels) != len(order):
        fail("%d panels, expected %d (3k for k in %s)" % (len(panels), expected, counts_with_records))
    checked = 0
    for svg, key in zip(panels, order):
        k, j = int(svg.get("data-k")), int(svg.get("data-j"))
        if (k, j) != key:
            fail("panel k=%d j=%d where the plot file has %s" % (k, j, key))
        points = records[key]
        lines = list(svg.iter(SVG + "polyline"))
        if len(lines) != 1:
            fail("panel %s: %d polylines" % (key, len(lines)))
        pixels = [tuple(map(float, p.split(","))) for p in lines[0].get("points").split()]
        if len(pixels) != len(points):
            fail("panel %s: %d points, the plot file has %d" % (key, len(pixels), len(points)))
        left, top, right, bottom = map(float, svg.get("data-plot").split())
        xlo, xhi = map(float, svg.get("data-x").split())
        ylo, yhi = map(float, svg.get("data-y").split())
        xtol = 0.0051 * (xhi - xlo) / (right - left)
        ytol = 0.0051 * (yhi - ylo) / (bottom - top)
        for (px, py), (x, y) in zip(pixels, points):
            xback = xlo + (px - left) / (right - left) * (xhi - xlo)
            yback = ylo + (bottom - py) / (bottom - top) * (yhi - ylo)
            if abs(xback - x) > xtol or abs(yback - y) > ytol:
                fail("panel %s: pixel (%s, %s) maps to (%r, %r), the plot file has (%r, %r)"
                     % (key, px, py, xback, yback, x, y))
            checked += 1
        bins = len(points) // 2 - 1
        tips = [text_of(t) for r in svg.iter(SVG + "rect") if r.get("class") == "h"
                for t in r.iter(SVG + "title")]
        if len(tips) != bins:
            fail("panel %s: %d bar tooltips for %d bins" % (key, len(tips), bins))
        for b, tip in enumerate(tips, start=1):
            m = re.match(r"bar (\d+): x (\S+) to (\S+), height ([^ ]+)", tip)
            x0, x1, h = points[2 * b - 1][0], points[2 * b][0], points[2 * b - 1][1]
            if not m or int(m.group(1)) != b or float(m.group(2)) != x0 or \
                    float(m.group(3)) != x1 or float(m.group(4)) != h:
                fail("panel %s bar %d: tooltip %r, the plot file has x %r to %r, height %r"
                     % (key, b, tip, x0, x1, h))
    return len(panels), checked


def check_counts(root, counts, order):
    total = sum(counts.values())
    table = [t for t in root.iter(XHTML + "table") if t.get("class") == "share"]
    if len(table) != 1:
        fail("%d counts tables" % len(table))
    rows = [[text_of(td) for td in tr.iter(XHTML + "td")] for tr in table[0].iter(XHTML + "tr")]
    rows = [r for r in rows if r]
    want = [[str(k), "{:,}".format(n), share(n, total)] for k, n in sorted(counts.items())]
    want.append(["all", "{:,}".format(total), "100.0%"])
    if [r[:3] for r in rows] != want:
        fail("counts table %r, the program's lines give %r" % (rows, want))
    drawn = {k for k, _ in order}
    chart = [svg for svg in root.iter(SVG + "svg") if svg.get("class") == "chart"]
    if len(chart) != 1:
        fail("%d counts charts" % len(chart))
    titles = [text_of(g.find(SVG + "title")) for g in chart[0].iter(SVG + "g")]
    if len(titles) != len(counts):
        fail("%d bars for %d counts" % (len(titles), len(counts)))
    for k, title in zip(sorted(counts), titles):
        m = re.match(r"k = (\d+): ([\d,]+) sweeps?, (\S+) of ([\d,]+)", title)
        got = m and (int(m.group(1)), int(m.group(2).replace(",", "")), m.group(3),
                     int(m.group(4).replace(",", "")))
        if got != (k, counts[k], share(counts[k], total), total):
            fail("bar of k=%d: tooltip %r" % (k, title))
    links = {a.get("href") for a in chart[0].iter(SVG + "a")}
    if links != {"#k%d" % k for k in drawn}:
        fail("the chart links to %s, the counts with records are %s" % (sorted(links), sorted(drawn)))
    sections = {s.get("id") for s in root.iter(XHTML + "section")}
    if not {"k%d" % k for k in drawn} <= sections:
        fail("sections %s lack some of k = %s" % (sorted(sections), sorted(drawn)))


def main():
    page, plotfile, programout = sys.argv[1:4]
    raw = open(page, encoding="utf-8").read()
    try:
        root = ET.fromstring(raw.encode("utf-8"))
    except ET.ParseError as e:
        fail("the page is not well-formed XML: %s" % e)
    records, order = read_plot(plotfile)
    counts = read_counts(programout)
    check_self_contained(root, raw)
    panels, points = check_panels(root, records, order)
    check_counts(root, counts, order)
    print("ok: %d panels, %d points mapped back, %d counts" % (panels, points, len(counts)))


if __name__ == "__main__":
    main()
