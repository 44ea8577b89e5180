#!/usr/bin/env bash
# Report pages checked by parsing them: the example run (a copy of
# examples/run1), a run where one count has a share below 0.1% and a
# mixture run with constant parameters (made by make_run.py), each with the
# bars of its values and with the plot file's own histograms (--plot-bins).
# Each is run through the program (standard input from /dev/null), then the
# report, and its page checked with xmllint and check_page.py against the
# plot file, the sample file and the program's sweep-count lines. A few
# broken pages must fail the check.
# Usage: check_example.sh REPORT PARHISTOS50 SOURCE_DIR
source "$(dirname "$0")/example.sh" "$@"
command -v xmllint >/dev/null || { echo "FAIL: xmllint missing: run scripts/install-deps.sh test"; exit 1; }

check_run() {  # check_run FOLDER [REPORT OPTIONS...]: prints check_page.py's line
  local run=$1
  shift
  "$ph50" "$run" </dev/null >"$run.out"
  "$report" "$@" "$run" </dev/null >"$run.report" 2>"$run.err"
  [[ ! -s $run.err ]] || { echo "FAIL: the report on $run wrote to standard error:"; cat "$run.err"; exit 1; }
  [[ $(cat "$run.report") == "Report in file $run/ParHistos.html"$'\n'"Numbers in file $run/ParHistos.json" ]] ||
    { echo "FAIL: report said: $(cat "$run.report")"; exit 1; }
  xmllint --noout "$run/ParHistos.html"
  python3 "$here/check_page.py" "$run/ParHistos.html" "$run/ParHistos.d" "$run.out" "$run/1.Par"
}
check_run run1 --plot-bins
cp run1/ParHistos.html run1-plot.html
check_run run1

python3 "$here/make_run.py" rare rare
check_run rare --plot-bins
check_run rare
grep -q '<td>&lt;0.1%</td>' rare/ParHistos.html || { echo "FAIL: no share below 0.1% in rare's page"; exit 1; }

python3 "$here/make_run.py" mixture mixture
check_run mixture --plot-bins
said=$(check_run mixture --names weight,mean,variance)
echo "$said"
[[ $said == *"(2 constant)"* ]] || { echo "FAIL: expected 2 constant parameters in the mixture's page"; exit 1; }
grep -q '<div class="head">slot 3: variance</div>' mixture/ParHistos.html ||
  { echo "FAIL: the mixture's page does not name its slots"; exit 1; }

# The checks can fail: a page with one point less, a moved point, a wrong
# sweep count, one that is not well-formed, a bar's share of the tallest
# off by 0.1, a sweep moved to the next bin, an overlay line less and a
# wrong constant.
expect_fail() {  # expect_fail NAME RUN SED-SCRIPT [PAGE]
  sed "$3" "${4:-$2/ParHistos.html}" >broken.html
  if xmllint --noout broken.html 2>/dev/null &&
     python3 "$here/check_page.py" broken.html "$2/ParHistos.d" "$2.out" "$2/1.Par" >/dev/null; then
    echo "FAIL: the check passes a page with $1"
    exit 1
  fi
}
expect_fail "a point less" run1 '0,/<polyline class="hist" points="\([^ ]*\) /s//<polyline class="hist" points="/'
expect_fail "a moved point" run1 '0,/<polyline class="hist" points="\([0-9.]*\),/s//<polyline class="hist" points="1\1,/'
expect_fail "a wrong sweep count" run1 '0,/<td>350<\/td>/s//<td>351<\/td>/'
expect_fail "an unclosed element" run1 '0,/<\/figure>/s///'
expect_fail "a wrong share of the tallest" run1 '0,/(100% of the tallest)/s//(99.9% of the tallest)/'
expect_fail "a sweep in the next bin" run1 '0,/data-counts="16 4 /s//data-counts="15 5 /' run1-plot.html
expect_fail "the plot file's bar 1 not said to hold the values left of it" run1 \
  '0,/ and the values left of it/s///' run1-plot.html
expect_fail "a value in the next bar" run1 '0,/data-counts="\([0-9]*\) \([0-9]*\) /s//data-counts="\2 \1 /'
expect_fail "a bar's range moved" run1 '0,/\(<title>\[[-0-9.e]*\)\([0-9]\), /s//\19, /'
expect_fail "an overlay line less" run1 '0,/<polyline class="line c2"/s//<polyline class="linec2"/'
expect_fail "a wrong constant" mixture '0,/data-constant="1"/s//data-constant="1.5"/'
echo "ok: the pages of the example, of a share below 0.1% and of a mixture"
