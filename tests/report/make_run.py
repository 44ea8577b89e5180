#!/usr/bin/env python3
"""Writes a small data folder (Init.d and 1.Par) for the report's checks.

Usage: make_run.py KIND FOLDER [SEED]

KIND is one of
  rare     kmax 2: one sweep of one component, then 2,000 of two, so k = 1
           has a share below 0.1% (the weights are constant: 1, and 0.5);
  mixture  kmax 3, 3,000 sweeps of 1, 2 or 3 components whose triples are
           (weight, mean, variance): at k = 1 the weight is always 1 (a
           constant alone in its slot), at k = 2 the second component's
           variance is always 0.5 (a constant beside a varying one);
  slow     kmax 6, 20,000 sweeps of a sampler that mixes slowly: k moves by
           one now and then (about every 150 sweeps), each component's
           mean and variance follow an autoregression (rho 0.95) about
           their own levels, and from time to time (about every 400
           sweeps) the labels of components 1 and 2 trade places for a
           while: label switching;
  uniform  kmax 1, 10,000 sweeps of one component whose three values are
           uniform on 0..1, independent;
  outlier  kmax 2, 4,000 sweeps of two components with normal values, of
           which one sweep's second component has the mean 1e6;
  moving   kmax 4, 4,000 sweeps of a chain that mixes fairly well: k
           jumps to a count drawn from 1..4 in a fifth of the sweeps, each
           component's mean and variance follow an autoregression (rho 0.8)
           about their own levels (means 10, 20, 30, 40): with other seeds,
           chains of one model that agree;
  stuck    the same model, but k is 3 in 85% of the sweeps: a chain stuck
           in another k than the moving ones;
  reversed the moving chain with each sweep's components in reverse order:
           the same shares of k, another labelling;
  spread   kmax 2, 3,000 sweeps of 1 or 2 components whose variances are
           log-normal over some four decades (about 0.005 to 500), the
           second component's about ten times the first's: a slot for a
           log axis (--log 3).
The values are pseudo-random with a fixed seed (SEED, default 5), the same
on every run.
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


def slow(rng):
    k, switched = 3, False
    levels = [(10.0 * (c + 1), 1.0 + 0.5 * c) for c in range(6)]
    state = [[0.0, 0.0] for _ in range(6)]  # autoregressive deviations of mean and variance
    records = []
    for _ in range(20000):
        if rng.random() < 1 / 150:
            k = min(6, max(1, k + rng.choice((-1, 1))))
        if rng.random() < 1 / 400:
            switched = not switched
        for st in state:
            st[0] = 0.95 * st[0] + rng.gauss(0, 0.6)
            st[1] = 0.95 * st[1] + rng.gauss(0, 0.05)
        weights = [rng.random() + 0.2 for _ in range(k)]
        total = sum(weights)
        triples = [(weights[c] / total, levels[c][0] + state[c][0], abs(levels[c][1] + state[c][1]) + 0.05)
                   for c in range(k)]
        if switched and k >= 2:
            triples[0], triples[1] = triples[1], triples[0]
        records.append(triples)
    return 6, records


def uniform(rng):
    return 1, [[(rng.random(), rng.random(), rng.random())] for _ in range(10000)]


def outlier(rng):
    records = [[(rng.gauss(0, 1), rng.gauss(5, 1), rng.gauss(2, 0.3)), (rng.gauss(0, 1), rng.gauss(10, 1),
                rng.gauss(2, 0.3))] for _ in range(4000)]
    weight, _, variance = records[1234][1]
    records[1234][1] = (weight, 1e6, variance)
    return 2, records


def moving(rng, stuck=False, reverse=False):
    k = 2
    state = [[0.0, 0.0] for _ in range(4)]
    records = []
    for _ in range(4000):
        if stuck:
            k = 3 if rng.random() < 0.85 else rng.choice((1, 2, 4))
        elif rng.random() < 0.2:
            k = rng.randint(1, 4)
        for st in state:
            st[0] = 0.8 * st[0] + rng.gauss(0, 1.2)
            st[1] = 0.8 * st[1] + rng.gauss(0, 0.1)
        weights = [rng.random() + 0.2 for _ in range(k)]
        total = sum(weights)
        triples = [(weights[c] / total, 10.0 * (c + 1) + state[c][0], abs(1.0 + 0.5 * c + state[c][1]) + 0.05)
                   for c in range(k)]
        records.append(triples[::-1] if reverse else triples)
    return 4, records


def spread(rng):
    records = []
    for _ in range(3000):
        k = 1 if rng.random() < 0.3 else 2
        records.append([(1.0 / k, rng.gauss(10.0 * (c + 1), 1), 10 ** rng.gauss(0.3 + c, 0.6)) for c in range(k)])
    return 2, records


KINDS = {"rare": rare, "mixture": mixture, "slow": slow, "uniform": uniform, "outlier": outlier, "moving": moving,
         "stuck": lambda rng: moving(rng, stuck=True), "reversed": lambda rng: moving(rng, reverse=True), "spread": spread}


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in KINDS:
        sys.exit(__doc__)
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) == 4 else 5)
    kmax, records = KINDS[sys.argv[1]](rng)
    write(sys.argv[2], kmax, records)


if __name__ == "__main__":
    main()
