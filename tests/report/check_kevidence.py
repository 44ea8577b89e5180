#!/usr/bin/env python3
"""Checks the report's prior on k, Bayes factors and their Monte Carlo
errors, the autocorrelations and the chains' chi-square on k against an
independent computation: numpy for the prior, the shares and the factors,
R's posterior for the Monte Carlo errors, effective sample sizes and
autocorrelations, R's pchisq for the p-value.

Usage: check_kevidence.py single JSON SAMPLEFILE KMAX SPEC KEVIDENCE_R
       check_kevidence.py chains JSON KMAX KEVIDENCE_R SAMPLEFILE...

single: each k's "prior" is SPEC normalised over 1..KMAX (the Poisson's
lambda^k / k! by the exact factorial), "bayes_factor" is (s_k / p_k) /
max_j (s_j / p_j) of the shares of the series of k, and
"bayes_factor_mcse" is the delta method's (both null where p_k is 0)
BF sqrt(v_k / s_k^2 + v_b / s_b^2 - 2 c / (s_k s_b)), v the squared
mcse_mean of an indicator by posterior and c = (u - v_k - v_b) / 2, u that
of the indicator of "k or b" (null where s_k is 0; 0 for b); every
parameter's "acf" is posterior's autocorrelation at lags 0..50. Within a
relative 1e-6 (absolute 1e-9 for the autocorrelations).

chains: "k_agreement": each chain's effective draws the smallest of
posterior's ess_mean of its indicators of k that vary, the chi-square of
the effective counts by numpy and its p-value by R's pchisq; each
parameter's "ranks" of each chain against numpy's ranks, exactly.
Exits 1 on the first disagreement.
"""
import json
import math
import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_posterior import ask_r  # noqa: E402
from check_stats import read_samples  # noqa: E402

RELATIVE = 1e-6


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def ask_r_numbers(script, quantities):
    """{name: (mcse_mean, ess_mean, [acf 0..50])}, by R."""
    answer = ask_r(script, quantities, "kevidence")
    out = {}
    for line in answer.splitlines():
        f = [None if v == "NA" else float(v) for v in line.split()[1:]]
        out[line.split()[0]] = (f[0], f[1], f[2:])
    return out


def near(what, got, want, absolute=0.0):
    if want is None or got is None:
        if want is not None or got is not None:
            fail("%s is %r in the JSON, %r by the reference" % (what, got, want))
        return
    if not abs(got - want) <= RELATIVE * abs(want) + absolute:
        fail("%s is %r in the JSON, %r by the reference" % (what, got, want))


def prior_of(spec, kmax):
    if spec == "uniform":
        w = [1.0] * kmax
    elif spec.startswith("poisson:"):
        lam = float(spec[8:])
        w = [lam ** k / math.factorial(k) for k in range(1, kmax + 1)]
    else:
        w = [float(t) for t in spec.split(",")]
    total = sum(w)
    return {k: w[k - 1] / total for k in range(1, kmax + 1)}


def single(path, sample, kmax, spec, script):
    numbers = json.load(open(path))
    values, series = read_samples(sample, kmax)
    shown = min(kmax, 12)
    prior = prior_of(spec, kmax)
    share = {k: float(np.mean(series == k)) for k in range(1, shown + 1)}
    ratio = {k: share[k] / prior[k] for k in share if prior[k] > 0 and share[k] > 0}
    best = max(ratio, key=lambda k: (ratio[k], -k))
    quantities = [("k%d" % k, 1, (series == k).astype(float)) for k in share if share[k] > 0]
    quantities += [("k%db" % k, 1, ((series == k) | (series == best)).astype(float))
                   for k in share if share[k] > 0 and k != best and share[k] + share[best] < 1]
    quantities += [("k%d_j%d" % (k, j), 1, table[:, j - 1]) for k, table in values.items()
                   for j in range(1, 3 * k + 1)]
    ref = ask_r_numbers(script, quantities)
    for entry in numbers["k"]:
        k = entry["k"]
        near("k = %d: prior" % k, entry["prior"], prior[k])
        bf = share[k] / prior[k] / ratio[best] if prior[k] > 0 else None
        near("k = %d: bayes_factor" % k, entry["bayes_factor"], bf)
        if share[k] == 0 or bf is None:
            want = None
        elif k == best:
            want = 0.0
        else:
            vk, vb = ref["k%d" % k][0] ** 2, ref["k%d" % best][0] ** 2
            u = ref["k%db" % k][0] ** 2 if "k%db" % k in ref else 0.0
            c = (u - vk - vb) / 2
            want = bf * math.sqrt(max(0.0, vk / share[k] ** 2 + vb / share[best] ** 2 - 2 * c / (share[k] * share[best])))
        near("k = %d: bayes_factor_mcse" % k, entry["bayes_factor_mcse"], want)
        for p in entry["params"]:
            j = 3 * (p["component"] - 1) + p["slot"]
            acf = ref["k%d_j%d" % (k, j)][2]
            for t in range(51):
                near("k = %d, parameter %d: acf at lag %d" % (k, j, t), p["acf"][t], acf[t], 1e-9)
    print("ok: prior, Bayes factors, their errors and %d parameters' autocorrelations agree (best k = %d)"
          % (len(quantities), best))


def chains(path, kmax, script, samples):
    numbers = json.load(open(path))
    shown = min(kmax, 12)
    serieses = [read_samples(s, kmax)[1] for s in samples]
    quantities = [("c%dk%d" % (c, k), 1, (s == k).astype(float))
                  for c, s in enumerate(serieses) for k in range(1, shown + 1) if 0 < np.sum(s == k) < len(s)]
    ref = ask_r_numbers(script, quantities)
    effective = []
    for c, s in enumerate(serieses):
        ess = [ref[n][1] for n, _, _ in quantities if n.startswith("c%dk" % c) and ref[n][1] is not None]
        effective.append(min(ess) if ess else float(len(s)))
    table = np.array([[effective[c] * np.mean(s == k) for k in range(1, shown + 1)] for c, s in enumerate(serieses)])
    table = table[:, table.sum(axis=0) > 0]
    expected = np.outer(table.sum(axis=1), table.sum(axis=0)) / table.sum()
    statistic = float(((table - expected) ** 2 / expected).sum())
    df = (table.shape[0] - 1) * (table.shape[1] - 1)
    p = float(subprocess.run(["Rscript", "-e", "cat(sprintf('%%.17g', pchisq(%r, %d, lower.tail = FALSE)))"
                              % (statistic, df)], capture_output=True, text=True).stdout)
    got = numbers["verdict"]["k_agreement"]
    for c in range(len(samples)):
        near("chain %d: effective_draws" % (c + 1), got["effective_draws"][c], effective[c])
    near("chi_square", got["chi_square"], statistic)
    if got["df"] != df:
        fail("df is %r in the JSON, %d by the reference" % (got["df"], df))
    near("p", got["p"], p, 1e-15)
    if got["differ"] != (p < 0.01):
        fail("differ is %r with p = %r" % (got["differ"], p))
    ranks = check_ranks(numbers, [read_samples(s, kmax)[0] for s in samples])
    print("ok: the chains' chi-square on k agrees: %.6g on %d df, p = %.3g; %d rank histograms agree"
          % (statistic, df, p, ranks))


def check_ranks(numbers, values):
    """Each parameter's "ranks" of each chain: the chains' first m values
    of k ranked together (ties by their average rank), rank r in bar
    floor((r - 1) 20 / n) of 20, exactly."""
    checked = 0
    for entry in numbers["k"]:
        m = entry["compared_sweeps"]
        if m is None:
            continue
        k = entry["k"]
        for p in entry["params"]:
            j = 3 * (p["component"] - 1) + p["slot"]
            pooled = np.concatenate([v[k][:m, j - 1] for v in values])
            n = len(pooled)
            unique, inverse, counts = np.unique(pooled, return_inverse=True, return_counts=True)
            below = np.concatenate([[0], np.cumsum(counts)[:-1]])
            twice = 2 * below[inverse] + counts[inverse] + 1  # twice the average rank
            bars = (twice - 2) * 20 // (2 * n)
            for c, chain in enumerate(p["chains"]):
                want = np.bincount(bars[c * m:(c + 1) * m], minlength=20).tolist()
                if chain["ranks"] != want:
                    fail("k = %d, parameter %d, chain %d: ranks %r, by numpy %r" % (k, j, c + 1, chain["ranks"], want))
                checked += 1
    return checked


def main():
    if len(sys.argv) >= 7 and sys.argv[1] == "single":
        single(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5], sys.argv[6])
    elif len(sys.argv) >= 6 and sys.argv[1] == "chains":
        chains(sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
