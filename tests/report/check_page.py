#!/usr/bin/env python3
"""Checks a report page against the files it was made from, by parsing it.

Usage: check_page.py PAGE PLOTFILE PROGRAMOUT [SAMPLEFILE]

PAGE is DATAFOLDER/ParHistos.html, PLOTFILE the DATAFOLDER/ParHistos.d it
shows, PROGRAMOUT the standard output of the program run that wrote the plot
file (its sweep-count lines "at k=K components, numsweeps=N"), SAMPLEFILE
the DATAFOLDER/1.Par the page counted (leave it out for a page made
without it). Checks:
- the page parses as XML (xml.etree), with no external resource (a link
  of data: is the page's own) and one script, inline at the end of the
  body, that loads nothing (it saves a drawing as an SVG file);
- every SVG has width, height and viewBox;
- each count's section draws either the values' bars (data-bars="values")
  or the plot file's histograms ("plot"). With the values' bars: one panel
  per parameter of each count with sweeps; every point of its step line,
  mapped back through the panel's data-plot, data-x and data-y, lands on
  its bars' edges and counts (data-edges, data-counts), which with the
  overflows (data-below, data-above) hold every sweep of the count once;
  every bar's tooltip gives its exact range [lo, hi) (the last closed), its
  sweeps and its share of the column's tallest drawn bar; the overflow
  bars' tooltips their sweeps and exact ranges. With the plot file's: one
  panel per record of the plot file, drawing its points from the first to
  the last non-empty bar (with the baseline points around them), every
  point landing on the plot file's x and on the bar's sweeps (with the
  sample file: the panel's data-counts, in proportion to the heights
  (MATCH)) or height, every drawn bar's tooltip with the plot file's x from,
  x to and height, its sweeps, and its share of the column's tallest drawn
  bar (one decimal); bar 1 says it holds the values left of it too.
  Either way a parameter whose values in the sample file are all the same
  has a panel that says "constant: v", its value ("constant to rounding: v"
  where its values lie less than 2^-52 apart), and draws no bars, and
  its column's tallest bar is one that is drawn;
- for every count k > 1, three overlays (one per slot) with each
  component's line, mapped back in the same way, or a constant's line at
  its value;
- the counts table and the counts chart's tooltips hold the program's
  sweep counts and their shares; a bar of a count with histograms links to
  its section.
Prints what is wrong and exits 1 on the first failed check group.
"""
import re
import sys
import xml.etree.ElementTree as ET

XHTML = "{http://www.w3.org/1999/xhtml}"
# Heights and sweeps per bin in proportion: relative, of a height. A height
# is a "%e" text of seven significant digits (relative error 5e-7); two meet
# in a comparison.
MATCH = 2e-6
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
    for tag in ("link", "img", "iframe", "object", "embed"):
        if list(root.iter(XHTML + tag)):
            fail("the page has a <%s> element" % tag)
    # One script, inline, the last thing in the body: it saves a drawing as
    # an SVG file in the browser and loads nothing.
    scripts = list(root.iter(XHTML + "script"))
    body = root.find(XHTML + "body")
    if len(scripts) != 1 or body is None or list(body)[-1] is not scripts[0]:
        fail("the page has %d <script> elements; one, at the end of the body, saves the drawings" % len(scripts))
    code = scripts[0].text or ""
    for word in ("src", "fetch", "XMLHttpRequest", "import", "http:", "https:", "eval", "innerHTML"):
        if word in code.replace("http://www.w3.org/2000/svg", ""):
            fail("the script may load something: %r" % word)
    for element in root.iter():
        for name, value in element.attrib.items():
            if name == "src" or (name == "href" and not value.startswith(("#", "data:text/csv;"))):
                fail("an external resource: %s=%r" % (name, value))
    if "url(" in raw or "@import" in raw:
        fail("the style loads something")
    for svg in root.iter(SVG + "svg"):
        for name in ("width", "height", "viewBox"):
            if name not in svg.attrib:
                fail("an SVG without %s: %r" % (name, svg.attrib))


def read_samples(path):
    """The sample file's values: {(k, j): [value, ...]} over its sweeps of k."""
    tokens = open(path).read().split()
    values, pos = {}, 1
    for _ in range(int(tokens[0])):
        if pos >= len(tokens):
            break  # a cut-off last record
        k = int(tokens[pos])
        record = tokens[pos + 1:pos + 1 + 3 * k]
        if len(record) < 3 * k:
            break
        for j, v in enumerate(record, start=1):
            values.setdefault((k, j), []).append(float(v))
        pos += 1 + 3 * k
    return values


def ints(text):
    return [int(v) for v in text.split()]


def check_pixels(key, svg, pixels, wanted):
    """Every pixel point, mapped back through the drawing's data-plot,
    data-x and data-y, lands on its wanted (x, y) within the rounding of a
    pixel position to 0.01."""
    left, top, right, bottom = map(float, svg.get("data-plot").split())
    xlo, xhi = map(float, svg.get("data-x").split())
    ylo, yhi = map(float, svg.get("data-y").split())
    xtol = 0.0051 * (xhi - xlo) / (right - left)
    ytol = 0.0051 * (yhi - ylo) / (bottom - top)
    if len(pixels) != len(wanted):
        fail("%s: %d points, expected %d" % (key, len(pixels), len(wanted)))
    for (px, py), (x, y) in zip(pixels, wanted):
        xback = xlo + (px - left) / (right - left) * (xhi - xlo)
        yback = ylo + (bottom - py) / (bottom - top) * (yhi - ylo)
        if abs(xback - x) > xtol or abs(yback - y) > ytol:
            fail("%s: pixel (%s, %s) maps to (%r, %r), expected (%r, %r)" % (key, px, py, xback, yback, x, y))
    return len(pixels)


def polyline_pixels(element):
    return [tuple(map(float, p.split(","))) for p in element.get("points").split()]


def nonempty(points):
    """The first and last bars of a record with a height above 0, or None."""
    bins = len(points) // 2 - 1
    full = [b for b in range(1, bins + 1) if points[2 * b - 1][1] > 0]
    return (full[0], full[-1]) if full else None


def drawn(key, element, points, nsweeps):
    """The (x, y) a drawing's step line must show: the plot file's points
    from..to (its first to last non-empty bar and the baseline points
    around them), y the sweeps of each bar where the drawing gives
    data-counts, else the plot file's heights. Checks the counts: they sum
    to the count's sweeps and are in proportion to the heights."""
    bins = len(points) // 2 - 1
    span = nonempty(points)
    first, last = span if span else (1, bins)
    want = [2 * first - 2, 2 * last + 1] if span else [0, 2 * bins + 1]
    if ints(element.get("data-points")) != want:
        fail("%s: draws points %s, its non-empty bars are %s" % (key, element.get("data-points"), span))
    counts = element.get("data-counts")
    if counts is None:
        return [points[i] for i in range(want[0], want[1] + 1)], None
    counts = [0] + ints(counts)
    if len(counts) != bins + 1 or sum(counts) != nsweeps:
        fail("%s: %d counts summing to %d, expected %d summing to the %d sweeps"
             % (key, len(counts) - 1, sum(counts), bins, nsweeps))
    heights = [0] + [points[2 * b - 1][1] for b in range(1, bins + 1)]
    top = max(range(1, bins + 1), key=lambda b: heights[b])
    for b in range(1, bins + 1):
        c, h = counts[b], heights[b]
        if (c > 0) != (h > 0) or abs(c * heights[top] - h * counts[top]) > MATCH * h * counts[top]:
            fail("%s bar %d: %d sweeps and height %r are not in proportion to bar %d's %d and %r"
                 % (key, b, c, h, top, counts[top], heights[top]))
    def y(i):
        return 0 if i == 0 or i == 2 * bins + 1 else counts[(i + 1) // 2]
    return [(points[i][0], y(i)) for i in range(want[0], want[1] + 1)], counts


def check_tips(key, svg, points, counts, slottop):
    """One tooltip per drawn bar: its number, x range, sweeps and height as
    the plot file and the counts give them, and its share of the tallest
    height of the column (one decimal)."""
    span = nonempty(points)
    bins = len(points) // 2 - 1
    first, last = span if span else (1, bins)
    tips = [text_of(t) for g in svg.iter(SVG + "g") if g.get("class") == "h" for t in g.iter(SVG + "title")]
    if len(tips) != last - first + 1:
        fail("%s: %d bar tooltips for bars %d..%d" % (key, len(tips), first, last))
    for b, tip in zip(range(first, last + 1), tips):
        m = re.fullmatch(r"bar (\d+): x (\S+) to (\S+)( and the values left of it)?(?:, ([\d,]+) sweeps?)?, "
                         r"height (\S+)(?: \(([\d.]+)% of the tallest\))?", tip)
        x0, x1, h = points[2 * b - 1][0], points[2 * b][0], points[2 * b - 1][1]
        ok = m and int(m.group(1)) == b and float(m.group(2)) == x0 and float(m.group(3)) == x1 and \
            float(m.group(6)) == h and (m.group(4) is not None) == (b == 1)
        if ok and counts is not None:
            ok = m.group(5) is not None and int(m.group(5).replace(",", "")) == counts[b]
        if ok and slottop > 0:
            value = counts[b] if counts is not None else h
            ok = m.group(7) is not None and abs(float(m.group(7)) - value / slottop * 100) <= 0.05 + 1e-9
        if not ok:
            fail("%s bar %d: tooltip %r; the plot file has x %r to %r, height %r, %s sweeps, the tallest %r"
                 % (key, b, tip, x0, x1, h, counts and counts[b], slottop))


def section_modes(root):
    """{k: "values" or "plot"} of the counts' sections with histograms."""
    return {int(sec.get("id")[1:]): sec.get("data-bars") for sec in root.iter(XHTML + "section")
            if sec.get("data-bars")}


def column_tops(panels, records, samples, counts):
    """The tallest drawn bar of each column (k, slot): of the values' bars
    and overflows, or of the plot file's bars as drawn; constant panels
    draw none."""
    tops = {}
    for svg in panels:
        if svg.get("data-constant") is not None:
            continue
        k, j = int(svg.get("data-k")), int(svg.get("data-j"))
        key = (k, (j - 1) % 3 + 1)
        if svg.get("data-edges") is not None:
            drawn = ints(svg.get("data-counts")) + [int(svg.get("data-below")), int(svg.get("data-above"))]
        else:
            line = list(svg.iter(SVG + "polyline"))[0]
            bins = len(records[(k, j)]) // 2 - 1
            drawn = ints(line.get("data-counts")) if line.get("data-counts") else \
                [records[(k, j)][2 * b - 1][1] for b in range(1, bins + 1)]
        tops[key] = max([tops.get(key, 0)] + drawn)
    return tops


def bar_pixels(edges, counts):
    """The (x, y) of a bars' step line: the baseline at the first edge, the
    tops of the bars, the baseline at the last edge."""
    points = [(edges[0], 0)]
    for b, c in enumerate(counts):
        points += [(edges[b], c), (edges[b + 1], c)]
    return points + [(edges[-1], 0)]


def check_value_tips(key, svg, edges, counts, slottop, values):
    """Every bar's tooltip: its exact range and sweeps, its share of the
    tallest; the overflow bars' sweeps and ranges."""
    tips = [text_of(t) for g in svg.iter(SVG + "g") if g.get("class") == "h" for t in g.iter(SVG + "title")]
    if len(tips) != len(counts):
        fail("%s: %d bar tooltips for %d bars" % (key, len(tips), len(counts)))
    for b, tip in enumerate(tips):
        m = re.fullmatch(r"\[(\S+), (\S+)([)\]]): ([\d,]+) sweeps?(?: \(([\d.]+)% of the tallest\))?", tip)
        last = b == len(counts) - 1
        ok = m and float(m.group(1)) == edges[b] and float(m.group(2)) == edges[b + 1] \
            and m.group(3) == ("]" if last else ")") and int(m.group(4).replace(",", "")) == counts[b]
        if ok and slottop > 0:
            ok = m.group(5) is not None and abs(float(m.group(5)) - counts[b] / slottop * 100) <= 0.05 + 1e-9
        if not ok:
            fail("%s bar %d: tooltip %r; edges %r to %r, %d sweeps, the tallest %r"
                 % (key, b + 1, tip, edges[b], edges[b + 1], counts[b], slottop))
    over = [text_of(t) for r in svg.iter(SVG + "rect") if r.get("class") == "over" for t in r.iter(SVG + "title")]
    want = []
    below, above = int(svg.get("data-below")), int(svg.get("data-above"))
    if below:
        want.append("%s below the bars: [%s, %s)" % (sweeps_text(below), shortest(min(values)), shortest(edges[0])))
    if above:
        want.append("%s above the bars: (%s, %s]" % (sweeps_text(above), shortest(edges[-1]), shortest(max(values))))
    if [o.replace("\u202f", "") for o in over] != want and [float_parts(o) for o in over] != [float_parts(w) for w in want]:
        fail("%s: overflow tooltips %r, expected %r" % (key, over, want))


def sweeps_text(n):
    return "{:,} sweep{}".format(n, "" if n == 1 else "s")


def shortest(v):
    return repr(float(v))


def float_parts(text):
    """The words of a text with its numbers read as floats, to compare texts
    whose numbers may be written differently."""
    out = []
    for word in re.split(r"([\[\](),: ])", text):
        try:
            out.append(float(word))
        except ValueError:
            out.append(word)
    return out


def check_value_panel(key, svg, values, tops):
    """A panel of the values' bars: its line maps back to its edges and
    counts, which hold every value once, and its tooltips."""
    edges = [float(v) for v in svg.get("data-edges").split()]
    counts = ints(svg.get("data-counts"))
    below, above = int(svg.get("data-below")), int(svg.get("data-above"))
    if sum(counts) + below + above != len(values):
        fail("%s: %d sweeps in the bars and overflows, the count has %d" % (key, sum(counts) + below + above,
                                                                             len(values)))
    for b, c in enumerate(counts):
        last = b == len(counts) - 1
        want = sum(1 for v in values if edges[b] <= v and (v <= edges[b + 1] if last else v < edges[b + 1]))
        if c != want:
            fail("%s bar %d: %d sweeps, the sample file has %d values in its range" % (key, b + 1, c, want))
    lines = list(svg.iter(SVG + "polyline"))
    if len(lines) != 1:
        fail("%s: %d polylines" % (key, len(lines)))
    n = check_pixels(key, svg, polyline_pixels(lines[0]), bar_pixels(edges, counts))
    check_value_tips(key, svg, edges, counts, tops, values)
    return n


def check_plot_panel(key, svg, points, nsweeps, tops, samples):
    lines = list(svg.iter(SVG + "polyline"))
    if len(lines) != 1:
        fail("panel %s: %d polylines" % (key, len(lines)))
    wanted, bincounts = drawn("panel %s" % (key,), lines[0], points, nsweeps)
    if samples is not None and bincounts is None:
        fail("panel %s: no data-counts though the sample file is there" % (key,))
    n = check_pixels("panel %s" % (key,), svg, polyline_pixels(lines[0]), wanted)
    check_tips("panel %s" % (key,), svg, points, bincounts, tops)
    return n


def check_panels(root, records, order, counts, samples):
    panels = [svg for svg in root.iter(SVG + "svg") if svg.get("class") == "panel"]
    modes = section_modes(root)
    want = []
    for k in sorted(modes):
        if modes[k] == "values":
            want += [(k, j) for j in range(1, 3 * k + 1)]
        else:
            want += [(kk, j) for kk, j in order if kk == k]
    got = [(int(svg.get("data-k")), int(svg.get("data-j"))) for svg in panels]
    if got != want:
        fail("panels %s, expected %s" % (got, want))
    if any(modes[k] == "plot" for k in modes) and sorted(k for k in modes if modes[k] == "plot") != \
            sorted({k for k, _ in order}):
        fail("sections of the plot file's histograms for k = %s, its records are of k = %s"
             % (sorted(modes), sorted({k for k, _ in order})))
    tops = column_tops(panels, records, samples, counts)
    checked = constants = 0
    for svg, (k, j) in zip(panels, want):
        key = (k, j)
        values = samples.get(key) if samples is not None else None
        # posterior's constant test: a range below 2^-52, values a rounding
        # apart named by their mean to fifteen digits
        constant = values is not None and max(values) - min(values) < 2.0 ** -52 and len(values) > 1
        exact = values is not None and min(values) == max(values)
        if svg.get("data-constant") is not None or constant:
            said = "one sweep: " if len(values or []) == 1 else "constant: " if exact else "constant to rounding: "
            if not (constant or len(values or []) == 1) or \
                    abs(float(svg.get("data-constant")) - values[0]) > (0 if exact else 2.0 ** -50):
                fail("panel %s: data-constant %r, the sample file's values are %s"
                     % (key, svg.get("data-constant"), "none" if values is None else
                        "from %r to %r" % (min(values), max(values))))
            if said + svg.get("data-constant") not in text_of(svg) or list(svg.iter(SVG + "polyline")):
                fail("panel %s: a constant parameter's panel says %r" % (key, text_of(svg)))
            constants += 1
            continue
        top = tops.get((k, (j - 1) % 3 + 1), 0)
        if modes[k] == "values":
            checked += check_value_panel("panel %s" % (key,), svg, values, top)
        else:
            checked += check_plot_panel(key, svg, records[key], counts.get(k), top, samples)
    return len(panels), checked, constants


def check_overlays(root, records, order, counts, samples):
    """For every count k > 1, one overlay per slot with each component's
    step line (or a constant's dashed line at its value)."""
    overlays = [svg for svg in root.iter(SVG + "svg") if svg.get("class") == "overlay"]
    modes = section_modes(root)
    want = [(k, s) for k in sorted(modes) if k > 1 for s in (1, 2, 3)]
    got = [(int(svg.get("data-k")), int(svg.get("data-s"))) for svg in overlays]
    if got != want:
        fail("overlays %s, expected %s" % (got, want))
    for svg, (k, s) in zip(overlays, want):
        lines = [e for e in svg if e.get("data-j") is not None]
        if [int(e.get("data-j")) for e in lines] != [3 * (c - 1) + s for c in range(1, k + 1)]:
            fail("overlay k=%d slot %d: lines of j = %s" % (k, s, [e.get("data-j") for e in lines]))
        for c, e in enumerate(lines, start=1):
            key = "overlay k=%d slot %d component %d" % (k, s, c)
            if e.get("class") != "line c%d" % c:
                fail("%s: class %r" % (key, e.get("class")))
            j = 3 * (c - 1) + s
            values = samples.get((k, j)) if samples else None
            if e.tag == SVG + "line":
                if not values or min(values) != max(values):
                    fail("%s: a constant's line, but the values are not constant" % key)
                pixels = [(float(e.get("x1")), float(e.get("y2")))]
                check_pixels(key, svg, pixels, [(values[0], 0.0)])
                continue
            if modes[k] == "values":
                edges = [float(v) for v in svg.get("data-edges").split()]
                bars = ints(e.get("data-counts"))
                inside = sum(1 for v in values if edges[0] <= v <= edges[-1])
                if sum(bars) != inside or int(e.get("data-below")) + int(e.get("data-above")) != len(values) - inside:
                    fail("%s: %d sweeps in its bars, %d in the axis's range" % (key, sum(bars), inside))
                check_pixels(key, svg, polyline_pixels(e), bar_pixels(edges, bars))
            else:
                wanted, _ = drawn(key, e, records[(k, j)], counts.get(k))
                check_pixels(key, svg, polyline_pixels(e), wanted)
    return len(overlays)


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
    drawn = set(section_modes(root))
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
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    page, plotfile, programout = sys.argv[1:4]
    samples = read_samples(sys.argv[4]) if len(sys.argv) == 5 else None
    raw = open(page, encoding="utf-8").read()
    try:
        root = ET.fromstring(raw.encode("utf-8"))
    except ET.ParseError as e:
        fail("the page is not well-formed XML: %s" % e)
    records, order = read_plot(plotfile)
    counts = read_counts(programout)
    check_self_contained(root, raw)
    panels, points, constants = check_panels(root, records, order, counts, samples)
    overlays = check_overlays(root, records, order, counts, samples)
    check_counts(root, counts, order)
    print("ok: %d panels (%d constant), %d overlays, %d points mapped back, %d counts"
          % (panels, constants, overlays, points, len(counts)))


if __name__ == "__main__":
    main()
