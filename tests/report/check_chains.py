#!/usr/bin/env python3
"""Checks the comparison of chains against R's posterior package and numpy.

Usage: check_chains.py JSON KMAX POSTERIOR_R SAMPLEFILE...

Reads each chain's SAMPLEFILE (1.Par) on its own, as check_stats.py does,
and hands posterior.R (run with Rscript) the iterations x chains matrices:
for each k's indicator, the chains' first n sweeps (n the shortest chain's
length); for each parameter of each k, the chains' first m sweeps of that k
(m the smallest count), where every chain has at least 20. The JSON's
numbers must agree within a relative 1e-6:
- each k's "rhat", "ess_bulk" and "share_mcse" with posterior's rhat,
  ess_bulk and mcse_mean of the indicators' matrix; each chain's
  "share_mcse" with mcse_mean of its own indicator;
- each parameter's "rhat", "ess_bulk", "ess_tail" and "mcse_mean" with
  posterior's of its matrix, and null exactly where posterior gives NA or
  where a chain has fewer than 20 sweeps of that k;
- each parameter's pooled "mean", "sd", "median", "q2.5", "q97.5" with
  numpy's over all the chains' values (relative 1e-12), and each chain's
  "sweeps" and "mean"; each chain's bar counts (and those below and above
  the bars) are its values in each bar [lo, hi) (the last closed), and the
  pooled histogram's their sums;
- the verdict: agree exactly when every R-hat is below 1.01 and every bulk
  ESS above 400, its largest R-hat the largest of them.
Prints the largest relative difference of each quantity; exits 1 on the
first disagreement.
"""
import json
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_posterior import Agreement, fail, run_posterior  # noqa: E402
from check_stats import read_samples  # noqa: E402

MIN_SWEEPS = 20
EXACT = 1e-12


def bar_counts(values, edges):
    """The values in each bar [e_b, e_b+1) (the last closed), below and above."""
    edges = np.array(edges)
    inside = values[(values >= edges[0]) & (values <= edges[-1])]
    at = np.searchsorted(edges, inside, side="right") - 1
    at[at == len(edges) - 1] = len(edges) - 2
    counts = np.bincount(at, minlength=len(edges) - 1)
    return list(counts), int((values < edges[0]).sum()), int((values > edges[-1]).sum())


def check_bars(what, p, chains, k, j):
    histogram = p["histogram"]
    if histogram is None:
        return
    edges = histogram["edges"]
    for c, (values, _) in enumerate(chains):
        own = values[k][:, j - 1] if k in values else np.array([])
        counts, below, above = bar_counts(own, edges)
        chain = p["chains"][c]
        if len(own) and (chain["counts"], chain["below"], chain["above"]) != (counts, below, above):
            fail("%s, chain %d: bars %r (%d below, %d above), numpy %r (%d, %d)"
                 % (what, c + 1, chain["counts"], chain["below"], chain["above"], counts, below, above))
    pooled = np.concatenate([values[k][:, j - 1] for values, _ in chains if k in values])
    if (histogram["counts"], histogram["below"], histogram["above"]) != bar_counts(pooled, edges):
        fail("%s: the pooled bars %r are not numpy's %r" % (what, histogram["counts"], bar_counts(pooled, edges)))


def main():
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    numbers = json.load(open(sys.argv[1]))
    kmax, script = int(sys.argv[2]), sys.argv[3]
    chains = [read_samples(path, kmax) for path in sys.argv[4:]]
    count = len(chains)
    shortest = min(len(series) for _, series in chains)
    if numbers["compared_sweeps"] != shortest or numbers["sweeps"] != [len(s) for _, s in chains]:
        fail("the chains' sweeps: %r, shortest %r" % (numbers["sweeps"], numbers["compared_sweeps"]))
    quantities, compared = [], {}
    for k in range(1, min(kmax, 12) + 1):
        indicator = [(series[:shortest] == k).astype(float) for _, series in chains]
        quantities.append(("k%d" % k, count, np.concatenate(indicator)))
        for c, (_, series) in enumerate(chains):
            quantities.append(("k%d_c%d" % (k, c), 1, (series == k).astype(float)))
        counts = [len(values.get(k, [])) for values, _ in chains]
        if min(counts) >= MIN_SWEEPS:
            compared[k] = min(counts)
            for j in range(1, 3 * k + 1):
                matrix = np.concatenate([values[k][:compared[k], j - 1] for values, _ in chains])
                quantities.append(("k%d_j%d" % (k, j), count, matrix))
    ref = run_posterior(script, quantities)
    agree = Agreement()
    rhats, esses = [], []
    for entry in numbers["k"]:
        k = entry["k"]
        r = ref["k%d" % k]
        agree.check("the indicator of k = %d" % k, "rhat of k", entry["rhat"], r["rhat"])
        agree.check("the indicator of k = %d" % k, "ess_bulk of k", entry["ess_bulk"], r["ess_bulk"])
        agree.check("the pooled share of k = %d" % k, "share_mcse", entry["share_mcse"], r["mcse_mean"])
        if entry["rhat"] is not None:
            rhats.append(entry["rhat"])
            esses.append(entry["ess_bulk"])
        for c, chain in enumerate(entry["chains"]):
            agree.check("chain %d's share of k = %d" % (c + 1, k), "share_mcse",
                        chain["share_mcse"], ref["k%d_c%d" % (k, c)]["mcse_mean"])
        if entry["compared_sweeps"] != compared.get(k):
            fail("k = %d: compared_sweeps %r, expected %r" % (k, entry["compared_sweeps"], compared.get(k)))
        for p in entry["params"]:
            j = 3 * (p["component"] - 1) + p["slot"]
            what = "k = %d, parameter %d" % (k, j)
            r = ref.get("k%d_j%d" % (k, j), dict.fromkeys(("rhat", "ess_bulk", "ess_tail", "mcse_mean")))
            for quantity in ("rhat", "ess_bulk", "ess_tail", "mcse_mean"):
                agree.check(what, quantity, p[quantity], r[quantity])
            check_bars(what, p, chains, k, j)
            if p["rhat"] is not None:
                rhats.append(p["rhat"])
                esses.append(p["ess_bulk"])
            pooled = np.concatenate([values[k][:, j - 1] for values, _ in chains if k in values])
            expected = {"mean": pooled.mean(), "sd": pooled.std(ddof=1) if len(pooled) > 1 else None,
                        "median": np.quantile(pooled, 0.5), "q2.5": np.quantile(pooled, 0.025),
                        "q97.5": np.quantile(pooled, 0.975)}
            for quantity, want in expected.items():
                got = p[quantity]
                if (got is None) != (want is None) or (want is not None and abs(got - want) > EXACT * max(abs(want), 1e-300)):
                    fail("%s: pooled %s is %r, numpy's %r" % (what, quantity, got, want))
            for c, (values, _) in enumerate(chains):
                own = values[k][:, j - 1] if k in values else np.array([])
                chain = p["chains"][c]
                if chain["sweeps"] != len(own) or (len(own) and abs(chain["mean"] - own.mean()) > EXACT * abs(own.mean())):
                    fail("%s, chain %d: %r sweeps with mean %r, numpy %d with %r"
                         % (what, c + 1, chain["sweeps"], chain["mean"], len(own), own.mean() if len(own) else None))
    verdict = numbers["verdict"]
    want = bool(rhats) and max(rhats) < 1.01 and min(esses) > 400
    if verdict["agree"] != want or (rhats and verdict["largest_rhat"]["value"] != max(rhats)):
        fail("the verdict %r; the R-hats' largest %r, the bulk ESS's smallest %r" % (verdict, max(rhats), min(esses)))
    print("ok: %d quantities agree with posterior (verdict: %s, largest R-hat %.4g); largest relative differences: %s"
          % (len(quantities), "agree" if want else "do not agree", max(rhats),
             ", ".join("%s %.2g" % (q, d) for q, d in sorted(agree.worst.items()))))


if __name__ == "__main__":
    main()
