#!/usr/bin/env bash
# The comparison of chains against R's posterior package and numpy
# (r-cran-posterior, python3-numpy: `scripts/install-deps.sh test`):
# make_run.py writes four chains of one model that agree (moving, seeds 1
# to 4), a chain stuck in k = 3 (stuck) and one with its components in
# reverse order (reversed); the report compares the four agreeing ones, then
# three of them with the stuck one, then with the reversed one, and
# check_chains.py has posterior compute every R-hat, ESS and MCSE from the
# same 1.Par files: the JSON must agree within a relative 1e-6, and the
# verdict must say that the first four agree and the others do not. With
# --order-by 2 the reversed chain's labels match the others' again. A JSON
# with one number moved just beyond the tolerance must fail the check.
# Usage: check_chains.sh REPORT SOURCE_DIR
set -euo pipefail
report=$1 here=$2/tests/report
source "$here/posterior_env.sh" chains
for seed in 1 2 3 4; do "$py" "$here/make_run.py" moving "m$seed" "$seed"; done
"$py" "$here/make_run.py" stuck stuck 4
"$py" "$here/make_run.py" reversed reversed 4

# compare NAME AGREE CHAINS...: the report on CHAINS, checked against
# posterior; its verdict must be AGREE (true or false).
compare() {
  local name=$1 agree=$2
  shift 2
  "$report" -o "$name.html" "$@" </dev/null >/dev/null
  "$py" "$here/check_chains.py" "$name.json" 4 "$here/posterior.R" "${@/%//1.Par}"
  "$py" - "$name.json" "$agree" <<'PY'
import json, sys
verdict = json.load(open(sys.argv[1]))["verdict"]
if str(verdict["agree"]).lower() != sys.argv[2]:
    sys.exit("FAIL: %s: the verdict is %r, expected agree %s" % (sys.argv[1], verdict, sys.argv[2]))
PY
}
compare agree true m1 m2 m3 m4
compare stuck false m1 m2 m3 stuck
compare reversed false m1 m2 m3 reversed
# The stuck chain: the worst quantity is the share of k = 3; the reversed
# one: a component's parameter, with a labelling said to differ.
"$py" - <<'PY'
import json, sys
stuck = json.load(open("stuck.json"))["verdict"]["largest_rhat"]
if (stuck["k"], stuck["component"]) != (3, None) or not stuck["value"] > 1.1:
    sys.exit("FAIL: the stuck chain's worst quantity is %r, expected the share of k = 3" % stuck)
reversed_ = json.load(open("reversed.json"))
worst = reversed_["verdict"]["largest_rhat"]
if worst["component"] is None or not worst["value"] > 1.1:
    sys.exit("FAIL: the reversed chain's worst quantity is %r, expected a parameter" % worst)
if not any(e["labelling_differs"] for e in reversed_["k"]):
    sys.exit("FAIL: the reversed chain's labelling is not said to differ")
PY
"$report" --order-by 2 -o ordered.html m1 m2 m3 reversed </dev/null >/dev/null
"$py" - <<'PY'
import json, sys
numbers = json.load(open("ordered.json"))
if numbers["order_by"] != 2 or any(e["labelling_differs"] for e in numbers["k"]) or \
        numbers["verdict"]["largest_rhat"]["value"] > 1.05:
    sys.exit("FAIL: --order-by 2 does not relabel every chain alike: %r" % numbers["verdict"])
PY

# expect_fail FILE KEY: FILE's JSON with the first number of KEY moved by a
# relative 2e-6 must fail the check.
expect_fail() {
  "$py" - "$1.json" "$2" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
m = re.search('"%s":(-?[0-9][0-9.e+-]*)' % re.escape(sys.argv[2]), text)
moved = repr(float(m.group(1)) * (1 + 2e-6))
open("broken.json", "w").write(text[:m.start(1)] + moved + text[m.end(1):])
PY
  if "$py" "$here/check_chains.py" broken.json 4 "$here/posterior.R" m1/1.Par m2/1.Par m3/1.Par "$3/1.Par" >/dev/null; then
    echo "FAIL: the check passes a JSON with $2 moved by 2e-6"
    exit 1
  fi
}
for key in rhat ess_bulk ess_tail mcse_mean share_mcse; do expect_fail stuck "$key" stuck; done
echo "ok: the comparison of chains agrees with R's posterior"
