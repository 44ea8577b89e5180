#!/usr/bin/env python3
"""Writes a small data folder (Init.d and 1.Par) for the report's checks.

Usage: make_run.py KIND FOLDER

KIND is one of
  rare     kmax 2: one sweep of one component, then 2,000 of two, so k = 1
           has a share below 0.1% (the weights are constant: 1, and 0.5);
  mixture  kmax 3, 3,000 sweeps of 1, 2 or 3 components whose triples are
           (weight, mean, variance): at k = 1 the weight is always 1 (a
           constant alone in its slot), at k = 2 the second component's
           variance is always 0.5 (a constant beside a varying one).
The values are pseudo-random with a fixed seed, the same on every run.
"""
import random
import sys


def write(folder, kmax, records):
    import os
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Init.d"), "w") as f:
        f.write("0\n0.5 1 2 3.0 4.0 5 1 2 3 4 5 6 7\n%d\n" % kmax)
    with open(os.path.join(folder, "1.Par"), "w") as f:
        f.write("%d\n" % len(records))
        for triples in records:
            f.write("%d\n" % len(triples))
            for t in triples:
                f.write("%.6f %.6f %.6f\n" % t)


def rare(rng):
    records = [[(1.0, rng.gauss(10, 2), rng.uniform(0.5, 4))]]
    for _ in range(2000):
        records.append([(0.5, rng.gauss(10, 2), rng.uniform(0.5, 4)),
                        (0.5, rng.gauss(20, 2), rng.uniform(0.5, 4))])
    return 2, records


def mixture(rng):
    records = []
    for _ in range(3000):
        k = rng.choice([1, 2, 2, 3])
        weights = [rng.random() for _ in range(k)]
        total = sum(weights)
        records.append([(1.0 if k == 1 else weights[c] / total, rng.gauss(10 + 10 * c, 2),
                         0.5 if (k, c) == (2, 1) else rng.uniform(0.5, 4)) for c in range(k)])
    return 3, records


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("rare", "mixture"):
        sys.exit(__doc__)
    rng = random.Random(5)
    kmax, records = (rare if sys.argv[1] == "rare" else mixture)(rng)
    write(sys.argv[2], kmax, records)


if __name__ == "__main__":
    main()
