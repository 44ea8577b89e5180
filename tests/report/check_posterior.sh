#!/usr/bin/env bash
# The report's effective sample sizes and Monte Carlo errors against R's
# posterior package (r-cran-posterior, `scripts/install-deps.sh test`):
# make_run.py writes a run whose k moves slowly and whose components switch
# labels (kmax 6, 20,000 sweeps), parhistos50 and the report run on it, and
# check_posterior.py has posterior compute every parameter's bulk and tail
# ESS and MCSE of the mean, each k's share's MCSE and the ESS of k from the
# same 1.Par: the JSON must agree within a relative 1e-6. A JSON with one
# number moved just beyond that must fail the check.
# Usage: check_posterior.sh REPORT PARHISTOS50 SOURCE_DIR
set -euo pipefail
report=$1 ph50=$2 here=$3/tests/report
source "$here/posterior_env.sh" posterior
"$py" "$here/make_run.py" slow run
"$ph50" run </dev/null >/dev/null
"$report" run </dev/null >/dev/null
"$py" "$here/check_posterior.py" run/ParHistos.json run/1.Par 6 "$here/posterior.R"

# expect_fail KEY: the JSON with the first number of KEY moved by a
# relative 2e-6 must fail the check.
expect_fail() {
  "$py" - "$1" <<'PY'
import re, sys
key = sys.argv[1]
text = open("run/ParHistos.json").read()
m = re.search('"%s":(-?[0-9][0-9.e+-]*)' % re.escape(key), text)
moved = repr(float(m.group(1)) * (1 + 2e-6))
open("broken.json", "w").write(text[:m.start(1)] + moved + text[m.end(1):])
PY
  if "$py" "$here/check_posterior.py" broken.json run/1.Par 6 "$here/posterior.R" >/dev/null; then
    echo "FAIL: the check passes a JSON with $1 moved by 2e-6"
    exit 1
  fi
}
expect_fail ess_bulk
expect_fail ess_tail
expect_fail mcse_mean
expect_fail share_mcse
expect_fail ess
echo "ok: the report's ESS and MCSE agree with R's posterior"
