#!/usr/bin/env python3
"""Checks the report's effective sample sizes and Monte Carlo errors against
R's posterior package.

Usage: check_posterior.py JSON SAMPLEFILE KMAX POSTERIOR_R

Reads SAMPLEFILE (1.Par) on its own, as check_stats.py does, and hands
posterior.R (run with Rscript) every parameter's values over the sweeps of
its count in file order, the indicator of each k over the run's series of
k, and the series itself. The JSON's numbers must agree within a relative
1e-6:
- each parameter's "ess_bulk", "ess_tail" and "mcse_mean" with posterior's
  ess_bulk, ess_tail and mcse_mean of the values as one chain;
- each k's "share_mcse" with mcse_mean of the indicator of k;
- "k_series"."ess" with ess_mean of the series of k;
a missing number (null) exactly where posterior gives NA. Prints the
largest relative difference of each quantity; exits 1 on the first
disagreement.
"""
import json
import hashlib
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_stats import read_samples  # noqa: E402

RELATIVE = 1e-6


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def ask_r(script, quantities, prefix):
    """R's output for the lines "NAME CHAINS VALUES..." of `quantities`,
    kept in the working folder (a check's own temporary folder) under
    PREFIX-HASH.txt, so that the checks of deliberately broken JSON files
    beside a good one ask R once for the same draws."""
    text = "".join("%s %d %s\n" % (name, chains, " ".join(repr(float(v)) for v in values))
                   for name, chains, values in quantities)
    kept = "%s-%s.txt" % (prefix, hashlib.sha256(text.encode()).hexdigest()[:32])
    if os.path.exists(kept):
        return open(kept).read()
    done = subprocess.run(["Rscript", script], input=text, capture_output=True, text=True)
    if done.returncode != 0:
        fail("Rscript failed: " + done.stderr[-2000:])
    with open(kept + ".tmp", "w") as f:
        f.write(done.stdout)
    os.replace(kept + ".tmp", kept)
    return done.stdout


def run_posterior(script, quantities):
    """{name: {ess_bulk, ess_tail, mcse_mean, ess_mean, rhat}} by posterior."""
    answer = ask_r(script, quantities, "posterior")
    keys = ("ess_bulk", "ess_tail", "mcse_mean", "ess_mean", "rhat")
    out = {}
    for line in answer.splitlines():
        fields = line.split()
        out[fields[0]] = {k: (None if v == "NA" else float(v)) for k, v in zip(keys, fields[1:])}
    return out


class Agreement:
    """The largest relative difference seen of each quantity."""

    def __init__(self):
        self.worst = {}

    def check(self, what, quantity, got, want):
        if want is None or got is None:
            if want is not None or got is not None:
                fail("%s: %s is %r in the JSON, %r by posterior" % (what, quantity, got, want))
            self.worst.setdefault(quantity, 0.0)
            return
        diff = abs(got - want) / abs(want) if want != 0 else abs(got)
        if not diff <= RELATIVE:
            fail("%s: %s is %r in the JSON, %r by posterior (relative %.3g)" % (what, quantity, got, want, diff))
        self.worst[quantity] = max(self.worst.get(quantity, 0.0), diff)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    numbers = json.load(open(sys.argv[1]))
    values, series = read_samples(sys.argv[2], int(sys.argv[3]))
    quantities = [("k%d_j%d" % (k, j), 1, table[:, j - 1]) for k, table in values.items()
                  for j in range(1, 3 * k + 1)]
    quantities += [("share%d" % k, 1, (series == k).astype(float)) for k in values]
    quantities.append(("series", 1, series))
    ref = run_posterior(sys.argv[4], quantities)
    agree = Agreement()
    for entry in numbers["k"]:
        k = entry["k"]
        if k not in values:
            continue
        for p in entry["params"]:
            j = 3 * (p["component"] - 1) + p["slot"]
            r = ref["k%d_j%d" % (k, j)]
            for quantity in ("ess_bulk", "ess_tail", "mcse_mean"):
                agree.check("k = %d, parameter %d" % (k, j), quantity, p[quantity], r[quantity])
        agree.check("the share of k = %d" % k, "share_mcse", entry["share_mcse"], ref["share%d" % k]["mcse_mean"])
    agree.check("the series of k", "ess of k", numbers["k_series"]["ess"], ref["series"]["ess_mean"])
    print("ok: %d parameters, %d shares and the series of k agree with posterior; largest relative differences: %s"
          % (len(quantities) - len(values) - 1, len(values),
             ", ".join("%s %.2g" % (q, d) for q, d in sorted(agree.worst.items()))))


if __name__ == "__main__":
    main()
