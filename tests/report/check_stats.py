#!/usr/bin/env python3
"""Checks the report page's numbers from the sample file against numpy.

Usage: check_stats.py PAGE SAMPLEFILE KMAX

Reads SAMPLEFILE (1.Par) on its own: the header token, then records of a
count k and 3k values; the sweeps of the counts 1..min(KMAX, 12) are the
run's. For every count with sweeps and every component and slot, numpy
computes the mean, the standard deviation (ddof=1), the median and the 2.5%
and 97.5% quantiles (numpy's default, linear interpolation), the minimum and
maximum; the page's summary cell of each (its data-v, the double in full)
must agree:
- exactly for the sweeps, the minimum and the maximum (values of the file,
  no arithmetic);
- within a relative 1e-12 for the rest: numpy sums pairwise in double and
  interpolates in double, the report sums and interpolates in long double and
  rounds once, so they differ by a few units in the last place.
Each panel's bars (data-edges, data-counts, data-below, data-above) must
hold exactly the values numpy counts in each range [lo, hi) (the last
closed) and beyond; the edges must rise, cover the range the page states
(the values from the 0.5% quantile less half the central 99% range to the
99.5% quantile plus as much) and be of equal
width within 0.1%. The effective sample size of the series of k, by
posterior's estimator (the series split in halves, Geyer's initial monotone
sequence) on autocovariances from numpy's FFT, within a relative 1e-9; the
halves table's shares from the series. Exits 1 with the first disagreement.
"""
import math
import sys
import xml.etree.ElementTree as ET

import numpy as np

XHTML = "{http://www.w3.org/1999/xhtml}"
SVG = "{http://www.w3.org/2000/svg}"
RELATIVE = 1e-12


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def read_samples(path, kmax):
    """{k: array of shape (sweeps, 3k)} and the series of k in file order."""
    tokens = open(path).read().split()
    kept = min(kmax, 12)
    values = {k: [] for k in range(1, kept + 1)}
    series = []
    pos = 1  # after the header
    while pos < len(tokens):
        k = int(tokens[pos])
        n = 3 * max(k, 0)
        if pos + 1 + n > len(tokens):
            break  # a cut-off last record is no sweep
        if 1 <= k <= kept:
            values[k].append([float(t) for t in tokens[pos + 1:pos + 1 + n]])
            series.append(k)
        pos += 1 + n
    return {k: np.array(v) for k, v in values.items() if v}, np.array(series, dtype=float)


def page_cells(root):
    """{(k, j): {stat: data-v text}} of the summary tables' rows."""
    cells = {}
    for row in root.iter(XHTML + "tr"):
        if "data-k" not in row.attrib:
            continue
        key = (int(row.get("data-k")), int(row.get("data-j")))
        cells[key] = {td.get("data-s"): td.get("data-v") for td in row.iter(XHTML + "td") if td.get("data-s")}
    return cells


def close(page, expected):
    if math.isnan(expected):
        return math.isnan(page)
    return abs(page - expected) <= RELATIVE * abs(expected)


def check_summaries(cells, values):
    expected_rows = sum(3 * k for k in values)
    if len(cells) != expected_rows:
        fail("the page has %d summary rows, the sample file %d parameters" % (len(cells), expected_rows))
    for k, table in values.items():
        for j in range(1, 3 * k + 1):
            x = table[:, j - 1]
            got = cells.get((k, j))
            if got is None:
                fail("no summary row for k = %d, parameter %d" % (k, j))
            where = "k = %d, parameter %d" % (k, j)
            if int(got["n"]) != len(x):
                fail("%s: %s sweeps on the page, %d in the file" % (where, got["n"], len(x)))
            for stat, value in (("min", x.min()), ("max", x.max())):
                if float(got[stat]) != value:
                    fail("%s: %s %s on the page, %r by numpy" % (where, stat, got[stat], value))
            q025, q975 = np.quantile(x, [0.025, 0.975])
            sd = np.std(x, ddof=1) if len(x) > 1 else float("nan")
            for stat, value in (("mean", np.mean(x)), ("sd", sd), ("median", np.median(x)),
                                ("q2.5", q025), ("q97.5", q975)):
                if not close(float(got[stat]), float(value)):
                    fail("%s: %s %s on the page, %r by numpy" % (where, stat, got[stat], value))


def split_ess(x):
    """posterior's ess_mean of one chain: its halves (an odd length's middle
    value in neither), their mean autocovariances by numpy's FFT, Geyer's
    initial monotone sequence; None for a constant series."""
    n = len(x) // 2
    chains = [x[:n], x[len(x) - n:]]
    if x.min() == x.max() or n < 3:
        return None
    size = 1 << (2 * n - 1).bit_length()
    acov = np.zeros(n)
    for c in chains:
        d = c - c.mean()
        spectrum = np.fft.rfft(d, size)
        acov += np.fft.irfft(spectrum * np.conj(spectrum), size)[:n] / n
    acov /= 2
    means = [c.mean() for c in chains]
    mean_var = acov[0] * n / (n - 1)
    var_plus = mean_var * (n - 1) / n + np.var(means, ddof=1)
    rho = lambda t: 1 - (mean_var - acov[t]) / var_plus
    even, odd, t, total, previous = 1.0, rho(1), 0, 0.0, math.inf
    while t < n - 5 and even + odd > 0:
        pair = min(even + odd, previous)
        total += pair
        previous = pair
        t += 2
        even, odd = rho(t), rho(t + 1)
    last = even if (t == 0 or even + odd >= 0 or even > 0) else 0.0
    if t == 0:
        total = 1.0
    tau = -1 + 2 * total + last
    draws = 2 * n
    return draws / max(tau, min(1.0, 1 / math.log10(draws)))


def check_series(root, series):
    ess = [p for p in root.iter(XHTML + "p") if p.get("data-ess")]
    expected = split_ess(series)
    if len(ess) != (0 if expected is None else 1):
        fail("the page has %d effective sample sizes, expected %s" % (len(ess), expected))
    if expected is not None:
        got = float(ess[0].get("data-ess"))
        if abs(got - expected) > 1e-9 * expected:
            fail("effective sample size %r on the page, %r by numpy" % (got, expected))
    half = len(series) // 2
    tables = [t for t in root.iter(XHTML + "table") if "halves" in t.get("class", "").split()]
    if len(tables) != 1:
        fail("the page has %d halves tables, not one" % len(tables))
    for row in list(tables[0].iter(XHTML + "tr"))[1:]:
        k, first, second, _ = ["".join(td.itertext()) for td in row.iter(XHTML + "td")]
        for part, text in ((series[:half], first), (series[half:], second)):
            count = int((part == int(k)).sum())
            tenths = (count * 2000 + len(part)) // (2 * len(part))
            want = "<0.1%" if count > 0 and tenths == 0 else "%d.%d%%" % (tenths // 10, tenths % 10)
            if text != want:
                fail("k = %s: share %s in the halves table, %s from the series" % (k, text, want))


def bars_range(x):
    """The range the bars must cover: the values from numpy's 0.5% quantile
    less half the distance to the 99.5% quantile, to the 99.5% quantile
    plus as much (all of them when the two quantiles are equal)."""
    q1, q2 = np.quantile(x, [0.005, 0.995])
    half = (q2 - q1) / 2
    if half > 0:
        x = x[(x >= q1 - half) & (x <= q2 + half)]
    return x.min(), x.max()


def check_bars(where, x, edges, counts, below, above):
    """Every value in exactly one bar or overflow, as numpy counts them."""
    if len(edges) != len(counts) + 1 or any(b <= a for a, b in zip(edges, edges[1:])):
        fail("%s: %d edges for %d counts, or not rising: %s" % (where, len(edges), len(counts), edges))
    lo, hi = bars_range(x)
    if edges[0] > lo or edges[-1] < hi:
        fail("%s: bars from %r to %r, the values' range is %r to %r" % (where, edges[0], edges[-1], lo, hi))
    widths = np.diff(edges)
    if widths.max() - widths.min() > 1.001e-3 * widths.mean() + 1e-300:
        fail("%s: bar widths from %r to %r" % (where, widths.min(), widths.max()))
    for b, count in enumerate(counts):
        top = x <= edges[b + 1] if b == len(counts) - 1 else x < edges[b + 1]
        want = int(((x >= edges[b]) & top).sum())
        if count != want:
            fail("%s bar %d [%r, %r): %d sweeps on the page, %d values by numpy"
                 % (where, b + 1, edges[b], edges[b + 1], count, want))
    if below != int((x < edges[0]).sum()) or above != int((x > edges[-1]).sum()):
        fail("%s: %d below and %d above on the page, numpy counts %d and %d"
             % (where, below, above, (x < edges[0]).sum(), (x > edges[-1]).sum()))


def check_histograms(root, values):
    """Each panel's bars against the sample file's values."""
    checked = 0
    for svg in root.iter(SVG + "svg"):
        if svg.get("class") != "panel" or svg.get("data-edges") is None:
            continue
        k, j = int(svg.get("data-k")), int(svg.get("data-j"))
        edges = [float(v) for v in svg.get("data-edges").split()]
        counts = [int(v) for v in svg.get("data-counts").split()]
        check_bars("panel k = %d, j = %d" % (k, j), values[k][:, j - 1], edges, counts,
                   int(svg.get("data-below")), int(svg.get("data-above")))
        checked += 1
    return checked


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    page, samplefile, kmax = sys.argv[1], sys.argv[2], int(sys.argv[3])
    root = ET.parse(page).getroot()
    values, series = read_samples(samplefile, kmax)
    check_summaries(page_cells(root), values)
    bars = check_histograms(root, values)
    check_series(root, series)
    print("ok: %d parameters of %d counts, %d panels' bars and the series of %d sweeps agree with numpy"
          % (sum(3 * k for k in values), len(values), bars, len(series)))


if __name__ == "__main__":
    main()
