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
  rounds once, so they differ by a few units in the last place;
- the effective sample size of the series of k, by the initial monotone
  sequence estimator on autocovariances from numpy's FFT, within a relative
  1e-9 (two transforms of the same series);
- the halves table's shares, from the series.
Exits 1 with the first disagreement.
"""
import math
import sys
import xml.etree.ElementTree as ET

import numpy as np

XHTML = "{http://www.w3.org/1999/xhtml}"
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
                                ("q025", q025), ("q975", q975)):
                if not close(float(got[stat]), float(value)):
                    fail("%s: %s %s on the page, %r by numpy" % (where, stat, got[stat], value))


def geyer_ess(x):
    """Initial monotone sequence estimate, autocovariances by numpy's FFT."""
    n = len(x)
    c = x - x.mean()
    size = 1 << (2 * n - 1).bit_length()
    spectrum = np.fft.rfft(c, size)
    acov = np.fft.irfft(spectrum * np.conj(spectrum), size)[:n]
    total, previous, m = 0.0, math.inf, 0
    while 2 * m + 1 < n:
        pair = (acov[2 * m] + acov[2 * m + 1]) / acov[0]
        if not pair > 0:
            break
        pair = min(pair, previous)
        total += pair
        previous = pair
        m += 1
    tau = -1 + 2 * total
    return min(n / tau if tau > 0 else math.inf, n * math.log10(n))


def check_series(root, series):
    ess = [p for p in root.iter(XHTML + "p") if p.get("data-ess")]
    if len(ess) != 1:
        fail("the page has %d effective sample sizes, not one" % len(ess))
    expected = geyer_ess(series)
    got = float(ess[0].get("data-ess"))
    if abs(got - expected) > 1e-9 * expected:
        fail("effective sample size %r on the page, %r by numpy" % (got, expected))
    half = len(series) // 2
    tables = [t for t in root.iter(XHTML + "table") if "halves" in t.get("class", "").split()]
    if len(tables) != 1:
        fail("the page has %d halves tables, not one" % len(tables))
    for row in list(tables[0].iter(XHTML + "tr"))[1:]:
        k, first, second = ["".join(td.itertext()) for td in row.iter(XHTML + "td")]
        for part, text in ((series[:half], first), (series[half:], second)):
            count = int((part == int(k)).sum())
            tenths = (count * 2000 + len(part)) // (2 * len(part))
            want = "<0.1%" if count > 0 and tenths == 0 else "%d.%d%%" % (tenths // 10, tenths % 10)
            if text != want:
                fail("k = %s: share %s in the halves table, %s from the series" % (k, text, want))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    page, samplefile, kmax = sys.argv[1], sys.argv[2], int(sys.argv[3])
    root = ET.parse(page).getroot()
    values, series = read_samples(samplefile, kmax)
    check_summaries(page_cells(root), values)
    check_series(root, series)
    print("ok: %d parameters of %d counts and the series of %d sweeps agree with numpy"
          % (sum(3 * k for k in values), len(values), len(series)))


if __name__ == "__main__":
    main()
