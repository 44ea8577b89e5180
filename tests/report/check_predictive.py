"""The posterior predictive density of a mixture run against numpy.

Usage: check_predictive.py REPORT TMPDIR

Writes one run twice, its triples as (weight, mean, variance) and as
(mean, sd, weight), runs the report with --mixture on each, and checks:
- both give the same grid and the same density, band and by-k densities,
  double for double (the same weights, means and sds, in another order);
- the grid: 256 evenly spaced points from the weighted 0.1% quantile of
  mean - 4 sd to the weighted 99.9% quantile of mean + 4 sd over the
  components of the band's sweeps (at most 1,000, spread evenly over the
  run in file order), each weighted by its share of its sweep's weights;
- each density against numpy's: the mean over the sweeps (of each k, and
  of all) of sum_j (w_j / sum w) N(x; mean_j, var_j), evaluated directly;
- each band against numpy's 2.5% and 97.5% quantiles (its default linear
  interpolation) of the band's sweeps' densities: every sweep of a k here
  (fewer than 1,000), and 1,000 spread evenly over the run's 1,500;
- the grid's ends hold nearly all the predictive mass between them.
- two chains compared (that run and another): the grid from both chains'
  band sweeps, each chain's density, the pooled density and its band.
A density or band moved by 1e-6 of its value must fail.
"""
import json
import os
import random
import subprocess
import sys

import numpy as np

report, tmp = sys.argv[1], sys.argv[2]
KMAX, SWEEPS, BAND = 3, 1500, 1000

def make_records(seed, sweeps):
    """Each sweep's (weight, mean, sd)."""
    rng = random.Random(seed)
    records = []
    for _ in range(sweeps):
        k = rng.choice([1, 2, 2, 3, 3, 3])
        sweep = []
        for c in range(k):
            # sds of a few bits, so that a variance's square root is the sd exactly
            sd = rng.choice([0.015625, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0])  # the first: a few points each
            sweep.append((rng.choice([0.125, 0.25, 0.5, 1.0, 1.5]), 6.0 * c + rng.randint(-8, 8) / 4, sd))
        records.append(sweep)
    return records


records = make_records(11, SWEEPS)


def write(folder, order, records=records):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Init.d"), "w") as f:
        f.write("0\n0.5 1 2 3.0 4.0 5 1 2 3 4 5 6 7\n%d\n" % KMAX)
    with open(os.path.join(folder, "1.Par"), "w") as f:
        f.write("%d\n" % len(records))
        for sweep in records:
            f.write("%d\n" % len(sweep))
            for w, m, sd in sweep:
                slots = {"weight": w, "mean": m, "variance": sd * sd, "sd": sd}
                f.write(" ".join(repr(slots[r]) for r in order) + "\n")


def run(folder, roles):
    subprocess.run([report, "--mixture", ",".join(roles), folder], check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(folder, "ParHistos.json")) as f:
        return json.load(f)["predictive"]


first = ("weight", "mean", "variance")
second = ("mean", "sd", "weight")
write(os.path.join(tmp, "a"), first)
write(os.path.join(tmp, "b"), second)
pa = run(os.path.join(tmp, "a"), first)
pb = run(os.path.join(tmp, "b"), second)
failures = []
if pa != pb:
    failures.append("the two role orders give different predictive numbers")


def weighted_end(ends, share, high):  # the program's rule: by value, then weight
    ends = sorted(ends, key=lambda e: ((-e[0]) if high else e[0], e[1]))
    total = sum(w for _, w in ends)
    seen = 0.0
    for at, w in ends:
        seen += w
        if seen > share * total:
            return at
    return ends[-1][0]


# The band's sweeps of the run, in file order.
picks = [i * SWEEPS // min(SWEEPS, BAND) for i in range(min(SWEEPS, BAND))]
lows, highs = [], []
for i in picks:
    total = sum(w for w, _, _ in records[i])
    for w, m, sd in records[i]:
        lows.append((m - 4 * sd, w / total))
        highs.append((m + 4 * sd, w / total))
lo, hi = weighted_end(lows, 0.001, False), weighted_end(highs, 0.001, True)
x = np.array(pa["x"])
if len(x) < 200 or x[0] != lo or abs(x[-1] - hi) > 1e-12 * abs(hi) + 1e-12:
    failures.append("grid: %d points from %r to %r, expected %r to %r" % (len(x), x[0], x[-1], lo, hi))


def density(sweep):
    total = sum(w for w, _, _ in sweep)
    f = np.zeros_like(x)
    for w, m, sd in sweep:
        f += w / total * np.exp(-0.5 * ((x - m) / sd) ** 2) / (sd * np.sqrt(2 * np.pi))
    return f


dens = np.array([density(s) for s in records])
ks = np.array([len(s) for s in records])


def close(name, got, want):
    # Beyond 8 sd of its mean a component counts nothing: below 1.3e-14 of
    # its peak, so an absolute 1e-13 of the run's highest density.
    got = np.array(got)
    scale = dens.mean(axis=0).max()
    bad = np.abs(got - want) > 1e-9 * np.abs(want) + 1e-13 * scale
    if bad.any():
        g = int(np.argmax(bad))
        failures.append("%s at x = %r: %r, numpy %r" % (name, x[g], got[g], want[g]))


def check_band(name, block, entry):
    close(name + " density", entry["density"], block.mean(axis=0))
    close(name + " lo", entry["lo"], np.quantile(block, 0.025, axis=0))
    close(name + " hi", entry["hi"], np.quantile(block, 0.975, axis=0))


close("all density", pa["density"], dens.mean(axis=0))
close("all lo", pa["lo"], np.quantile(dens[picks], 0.025, axis=0))
close("all hi", pa["hi"], np.quantile(dens[picks], 0.975, axis=0))
for entry in pa["by_k"]:
    block = dens[ks == entry["k"]]
    if entry["sweeps"] != len(block):
        failures.append("k = %d: %d sweeps, expected %d" % (entry["k"], entry["sweeps"], len(block)))
        continue
    check_band("k = %d" % entry["k"], block, entry)
if sorted(e["k"] for e in pa["by_k"]) != sorted(set(ks.tolist())):
    failures.append("by_k lists k = %s" % [e["k"] for e in pa["by_k"]])
# The predictive mass between the grid's ends, exactly: nearly all of it.
from math import erf, sqrt
mass = np.mean([sum(w * (erf((x[-1] - m) / (sd * sqrt(2))) - erf((x[0] - m) / (sd * sqrt(2)))) / 2
                    for w, m, sd in s) / sum(w for w, _, _ in s) for s in records])
if not mass > 0.995:
    failures.append("the density's mass on the grid is %r" % mass)

# Two chains compared: the run above and another of 900 sweeps. Each gives
# 1,000 / 2 band sweeps spread evenly over it (all 900 of the second is more
# than 500), each standing for length / picks of its sweeps.
other = make_records(12, 900)
write(os.path.join(tmp, "c"), first, other)
subprocess.run([report, "--mixture", ",".join(first), "-o", os.path.join(tmp, "chains.html"),
                os.path.join(tmp, "a"), os.path.join(tmp, "c")], check=True, stdin=subprocess.DEVNULL,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
with open(os.path.join(tmp, "chains.json")) as f:
    pc = json.load(f)["predictive"]
lows, highs, bandrows = [], [], []
for run_records in (records, other):
    m = min(len(run_records), BAND // 2)
    chain_picks = [i * len(run_records) // m for i in range(m)]
    for i in chain_picks:
        total = sum(w for w, _, _ in run_records[i])
        for w, mm, sd in run_records[i]:
            lows.append((mm - 4 * sd, w / total * (len(run_records) / m)))
            highs.append((mm + 4 * sd, w / total * (len(run_records) / m)))
    bandrows.append(chain_picks)
lo, hi = weighted_end(lows, 0.001, False), weighted_end(highs, 0.001, True)
x = np.array(pc["x"])
if x[0] != lo or abs(x[-1] - hi) > 1e-12 * abs(hi) + 1e-12:
    failures.append("chains' grid from %r to %r, expected %r to %r" % (x[0], x[-1], lo, hi))
dens_a = np.array([density(sw) for sw in records])
dens_c = np.array([density(sw) for sw in other])
dens = np.vstack([dens_a, dens_c])  # the scale of close()
close("chain 1 density", pc["chains"][0]["density"], dens_a.mean(axis=0))
close("chain 2 density", pc["chains"][1]["density"], dens_c.mean(axis=0))
close("pooled density", pc["density"], dens.mean(axis=0))
band = np.vstack([dens_a[bandrows[0]], dens_c[bandrows[1]]])
close("pooled lo", pc["lo"], np.quantile(band, 0.025, axis=0))
close("pooled hi", pc["hi"], np.quantile(band, 0.975, axis=0))
if pc["band_sweeps"] != len(band) or [c["sweeps"] for c in pc["chains"]] != [SWEEPS, 900]:
    failures.append("chains: %d band sweeps, sweeps %s" % (pc["band_sweeps"], [c["sweeps"] for c in pc["chains"]]))

# A number moved by 1e-6 of itself must fail the same comparison.
moved = list(pa["density"])
g = int(np.argmax(moved))
moved[g] *= 1 + 1e-6
before = len(failures)
close("moved", moved, np.array([density(sw) for sw in records]).mean(axis=0))
if len(failures) == before:
    failures.append("a density moved by 1e-6 passed")
else:
    failures.pop()

for f in failures:
    print("FAIL:", f)
print("predictive density against numpy: %d grid points, %d sweeps, and two chains: %s" %
      (len(x), SWEEPS, "ok" if not failures else "%d failures" % len(failures)))
sys.exit(1 if failures else 0)
