#!/usr/bin/env bash
# The example run's page, checked by parsing it: runs the program on a copy
# of examples/run1 (standard input from /dev/null), then the report, and
# checks the page with xmllint and check_page.py against the plot file and
# the program's sweep-count lines. A few broken pages must fail the check.
# Usage: check_example.sh REPORT PARHISTOS50 SOURCE_DIR
source "$(dirname "$0")/example.sh" "$@"
command -v xmllint >/dev/null || { echo "FAIL: xmllint missing: run scripts/install-deps.sh test"; exit 1; }
"$ph50" run1 </dev/null >program.out
"$report" run1 </dev/null >report.out 2>report.err
[[ ! -s report.err ]] || { echo "FAIL: the report wrote to standard error:"; cat report.err; exit 1; }
[[ $(cat report.out) == "Report in file run1/ParHistos.html" ]] || { echo "FAIL: report said: $(cat report.out)"; exit 1; }

page=run1/ParHistos.html
xmllint --noout "$page"
python3 "$here/check_page.py" "$page" run1/ParHistos.d program.out

# The checks can fail: a page with one point less, one with a moved point,
# one with a wrong sweep count and one that is not well-formed.
expect_fail() {  # expect_fail NAME SED-SCRIPT
  sed "$2" "$page" >broken.html
  if xmllint --noout broken.html 2>/dev/null &&
     python3 "$here/check_page.py" broken.html run1/ParHistos.d program.out >/dev/null; then
    echo "FAIL: the check passes a page with $1"
    exit 1
  fi
}
expect_fail "a point less" '0,/<polyline class="hist" points="\([^ ]*\) /s//<polyline class="hist" points="/'
expect_fail "a moved point" '0,/<polyline class="hist" points="\([0-9.]*\),/s//<polyline class="hist" points="1\1,/'
expect_fail "a wrong sweep count" '0,/<td>350<\/td>/s//<td>351<\/td>/'
expect_fail "an unclosed element" '0,/<\/figure>/s///'
echo "ok: the example's page"
