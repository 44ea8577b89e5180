#!/usr/bin/env bash
# The example run's page in a real browser: headless Chromium opens it and
# takes a 1280 x 2000 screenshot, which must show a drawn page: more than one
# colour, and both the histograms' fill and the counts chart's bars on at
# least 0.5% of the pixels each. A blank page must fail the same check.
# Usage: check_browser.sh REPORT PARHISTOS50 SOURCE_DIR
source "$(dirname "$0")/example.sh" "$@"
"$ph50" run1 </dev/null >/dev/null
"$report" run1 </dev/null >/dev/null

shoot() {  # shoot PAGE PNG
  bash "$here/shoot.sh" "$1" "$2" 1280,2000 || { echo "FAIL: no screenshot of $1"; exit 1; }
}

histfill=a9c8e8 countbar=7fa9d6  # .hist and .bar in the page's style
shoot "$tmp/run1/ParHistos.html" page.png
python3 "$here/pngtool.py" colours page.png $histfill $countbar ||
  { echo "FAIL: the screenshot of the page looks blank or broken"; exit 1; }

printf '<!DOCTYPE html>\n<html><body style="background:#fff"></body></html>\n' >blank.html
shoot "$tmp/blank.html" blank.png
if python3 "$here/pngtool.py" colours blank.png $histfill $countbar; then
  echo "FAIL: a blank page passes the check"
  exit 1
fi
# The run's checks: in the screenshot's section of the checks (between the
# second and third section rules), the trace of k must show the colours of
# k = 1 and k = 3 on at least 0.5% of the pixels each; the same page with the
# trace's bands taken out must fail the check.
check_trace() {  # check_trace PAGE: 0 when the trace is drawn
  local shot rows
  shot=$(basename "$1" .html)
  shoot "$1" "$shot.png"
  mapfile -t rows < <(python3 "$here/pngtool.py" rules "$shot.png" d5dbe3)
  (( ${#rows[@]} >= 3 )) || { echo "no section of the checks in the screenshot of $1"; return 1; }
  python3 "$here/pngtool.py" crop "$shot.png" "${rows[1]}" $(( rows[2] - rows[1] )) "$shot-checks.png"
  python3 "$here/pngtool.py" colours "$shot-checks.png" 4e79a7 e15759  # k = 1 and k = 3
}
check_trace "$tmp/run1/ParHistos.html" || { echo "FAIL: the trace of k looks blank or broken"; exit 1; }
sed '/class="trace"/,/<\/svg>/{/^<path /d}' run1/ParHistos.html >notrace.html
if check_trace "$tmp/notrace.html" >/dev/null; then
  echo "FAIL: a page without the trace's bands passes the check"
  exit 1
fi

echo "ok: Chromium draws the example's page"
