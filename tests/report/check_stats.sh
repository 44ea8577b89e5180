#!/usr/bin/env bash
# The report's numbers from the sample file against numpy: genrun writes a
# run (kmax 5, 3,000 sweeps), parhistos50 and the report run on it (standard
# input from /dev/null), and check_stats.py recomputes every summary cell,
# every panel's bars, the effective sample size and the halves from the
# same 1.Par. Pages with one number moved just beyond its tolerance must
# fail the check. So must the uniform and the outlier runs of make_run.py,
# whose bars must also show no spike at the lowest value and keep a far
# value out of the bulk's bars. Runs at the edges (one sweep, nine sweeps,
# one k throughout, a share below 0.1% in a half) give well-formed pages
# (xmllint) that say what they cannot show.
# Usage: check_stats.sh REPORT PARHISTOS50 GENRUN SOURCE_DIR
set -euo pipefail
report=$1 ph50=$2 genrun=$3 here=$4/tests/report
# Debian's numpy is the system Python's: a python3 found first on the path
# (a user's own build) may lack it.
py=python3
"$py" -c 'import numpy' 2>/dev/null || py=/usr/bin/python3
"$py" -c 'import numpy' 2>/dev/null || { echo "FAIL: numpy missing: run scripts/install-deps.sh test"; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/report-stats.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
"$genrun" run 3000 5 7
"$ph50" run </dev/null >/dev/null
"$report" run </dev/null >/dev/null
"$py" "$here/check_stats.py" run/ParHistos.html run/1.Par 5

# expect_fail ATTRIBUTE HOW: the page with the first value of ATTRIBUTE (its
# text up to the value's opening quote) moved by HOW, a relative change or
# "next" for the next double up, must fail the check.
expect_fail() {
  "$py" - "$1" "$2" <<'PY'
import math, re, sys
attr, how = sys.argv[1], sys.argv[2]
text = open("run/ParHistos.html").read()
m = re.search(re.escape(attr) + r'"([^"]+)"', text)
value = float(m.group(1))
moved = math.nextafter(value, math.inf) if how == "next" else value * (1 + float(how))
open("broken.html", "w").write(text[:m.start(1)] + repr(moved) + text[m.end(1):])
PY
  if "$py" "$here/check_stats.py" broken.html run/1.Par 5 >/dev/null; then
    echo "FAIL: the check passes a page with $1 moved by $2"
    exit 1
  fi
}
expect_fail 'data-s="mean" data-v=' 3e-12
expect_fail 'data-s="sd" data-v=' 3e-12
expect_fail 'data-s="q97.5" data-v=' 3e-12
expect_fail 'data-s="min" data-v=' next
expect_fail 'data-ess=' 3e-9
sed '0,/data-counts="\([0-9]*\) \([0-9]*\) /s//data-counts="\2 \1 /' run/ParHistos.html >broken.html
if "$py" "$here/check_stats.py" broken.html run/1.Par 5 >/dev/null; then
  echo "FAIL: the check passes a page with a value counted in the next bar"
  exit 1
fi
# The uniform run: every bar near the mean count, the first no spike; the
# outlier run: the far value in the overflow above, the bars within the bulk.
for kind in uniform outlier; do
  "$py" "$here/make_run.py" $kind $kind
  "$ph50" $kind </dev/null >/dev/null
  "$report" $kind </dev/null >/dev/null
  "$py" "$here/check_stats.py" $kind/ParHistos.html $kind/1.Par 2
done
"$py" - <<'PY'
import json, math, sys
uniform = json.load(open("uniform/ParHistos.json"))["k"][0]["params"]
for p in uniform:
    counts = p["histogram"]["counts"]
    mean = sum(counts) / len(counts)
    worst = max(abs(c - mean) for c in counts)
    if worst > 4 * math.sqrt(mean):
        sys.exit("FAIL: uniform slot %d: a bar %g from the mean count %g (4 standard errors: %g)"
                 % (p["slot"], worst, mean, 4 * math.sqrt(mean)))
far = [p for p in json.load(open("outlier/ParHistos.json"))["k"][1]["params"] if p["component"] == 2 and p["slot"] == 2][0]
h = far["histogram"]
if h["above"] != 1 or h["below"] != 0 or h["edges"][-1] > 100:
    sys.exit("FAIL: the outlier's bars end at %r with %d above" % (h["edges"][-1], h["above"]))
PY
# Runs at the edges of the checks: the page stays well-formed XML and says
# what it cannot show. edge NAME KMAX SAMPLES TEXT: the page of a run of
# KMAX with the sample file SAMPLES must hold TEXT.
edge() {
  mkdir -p "$1"
  cp run/Init.d "$1/Init.d"
  sed -i "\$s/.*/$2/" "$1/Init.d"
  printf '%b' "$3" >"$1/1.Par"
  "$report" "$1" </dev/null >/dev/null 2>&1
  xmllint --noout "$1/ParHistos.html" || { echo "FAIL: $1: the page is not well-formed"; exit 1; }
  grep -qF "$4" "$1/ParHistos.html" || { echo "FAIL: $1: the page does not say: $4"; exit 1; }
}
ones=$(printf '2 1 2 3 4 5 6\\n%.0s' {1..4200})  # 1 of k = 1 in a half of 2,100: <0.1%
edge one-sweep 3 '1\n2 0.5 1 2 0.5 3 4\n' "One sweep has no halves to compare."
# Nine sweeps whose k barely correlate: posterior's estimate (halves of 4
# leave no pair of lags: tau 2), never held at n log10 n below n.
edge nine-sweeps 3 '0\n1 1 2 3\n2 1 2 3 4 5 6\n1 2 3 4\n3 1 1 1 2 2 2 3 3 3\n3 1 1 1 2 2 2 3 3 3\n1 1 1 1\n2 1 1 1 2 2 2\n2 3 3 3 4 4 4\n3 1 2 3 1 2 3 1 2 3\n' \
  "<b>Effective sample size of k:</b> 4 of 9 sweeps (integrated autocorrelation time 2 sweeps)"
edge constant-k 3 "0\n$ones" "none: k is the same in every sweep"
edge rare-k 3 "0\n1 1 2 3\n$ones" "<tr><td>1</td><td>&lt;0.1%</td><td>0.0%</td><td>"
echo "ok: the page's numbers agree with numpy"
