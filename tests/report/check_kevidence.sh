#!/usr/bin/env bash
# The report's prior on k, Bayes factors with their Monte Carlo errors and
# autocorrelations against numpy and R's posterior (check_kevidence.py),
# on the slowly mixing run of make_run.py (kmax 6) under a truncated
# Poisson and under a list of weights with a 0; and the chains' chi-square
# on k and rank histograms on chains that agree and on a chain stuck at
# another k, and the page's parts that show them. A JSON with one number
# moved by a relative 2e-6 must fail the check.
# Usage: check_kevidence.sh REPORT PARHISTOS50 SOURCE_DIR
set -euo pipefail
report=$1 ph50=$2 here=$3/tests/report
source "$here/posterior_env.sh" kevidence
"$py" "$here/make_run.py" slow run
"$ph50" run </dev/null >/dev/null
R="$here/kevidence.R"
for spec in poisson:2.5 1,0,2,2,1,0.5; do
  "$report" --prior-k "$spec" run </dev/null >/dev/null
  "$py" "$here/check_kevidence.py" single run/ParHistos.json run/1.Par 6 "$spec" "$R"
done
for key in bayes_factor_mcse acf; do
  "$py" - "$key" <<'PY'
import re, sys
key = sys.argv[1]
text = open("run/ParHistos.json").read()
pattern = {"acf": '"acf":\\[1,(-?[0-9][0-9.e+-]*)', "bayes_factor_mcse": '"bayes_factor_mcse":(0\\.[0-9e+-]+)'}[key]
m = re.search(pattern, text)
moved = repr(float(m.group(1)) * (1 + 2e-6) + (1e-8 if key == "acf" else 0))
open("broken.json", "w").write(text[:m.start(1)] + moved + text[m.end(1):])
PY
  if "$py" "$here/check_kevidence.py" single broken.json run/1.Par 6 1,0,2,2,1,0.5 "$R" >/dev/null; then
    echo "FAIL: the check passes a JSON with $key moved"
    exit 1
  fi
done
for seed in 1 2 3; do "$py" "$here/make_run.py" moving "m$seed" "$seed"; done
"$py" "$here/make_run.py" stuck s 4
"$report" -o agree.html m1 m2 m3 </dev/null >/dev/null
"$py" "$here/check_kevidence.py" chains agree.json 4 "$R" m1/1.Par m2/1.Par m3/1.Par
"$report" -o apart.html m1 m2 s </dev/null >/dev/null
"$py" "$here/check_kevidence.py" chains apart.json 4 "$R" m1/1.Par m2/1.Par s/1.Par
"$py" -c 'import json,sys; a=json.load(open("agree.json"))["verdict"]["k_agreement"]; b=json.load(open("apart.json"))["verdict"]["k_agreement"]; sys.exit(0 if not a["differ"] and b["differ"] else 1)' ||
  { echo "FAIL: the chi-square does not tell the stuck chain from agreeing ones"; exit 1; }
grep -q 'id="k-agreement"' agree.html && grep -q '<svg class="ranks"' agree.html &&
  grep -q 'The chains&#8217; distributions of k differ:' apart.html ||
  { echo "FAIL: the comparison page lacks the chi-square or the rank plots"; exit 1; }
echo "ok: prior, Bayes factors, autocorrelations and the chains' chi-square on k agree with numpy and R"
