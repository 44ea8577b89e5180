#!/usr/bin/env bash
# The example run's page in a real browser: headless Chromium opens it and
# takes a 1280 x 2000 screenshot, which must show a drawn page: more than one
# colour, and both the histograms' fill and the counts chart's bars on at
# least 0.5% of the pixels each. A blank page must fail the same check.
# Usage: check_browser.sh REPORT PARHISTOS50 SOURCE_DIR
set -euo pipefail
report=$1 ph50=$2 root=$3
here=$root/tests/report
command -v chromium >/dev/null || { echo "FAIL: chromium missing: run scripts/install-deps.sh test"; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/report-browser.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cp -r "$root/examples/run1" "$tmp/"
cd "$tmp"
"$ph50" run1 </dev/null >/dev/null
"$report" run1 </dev/null >/dev/null

# Chromium without a profile, network, updates or sandbox (we may be root).
shoot() {  # shoot PAGE PNG
  timeout -k 10 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$(mktemp -d "$tmp/profile.XXXXXX")" --window-size=1280,2000 \
    --screenshot="$2" "file://$1" >"$tmp/chromium.log" 2>&1 ||
    { echo "FAIL: chromium failed on $1:"; tail -5 "$tmp/chromium.log"; exit 1; }
  [[ -s $2 ]] || { echo "FAIL: chromium wrote no screenshot of $1"; tail -5 "$tmp/chromium.log"; exit 1; }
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
echo "ok: Chromium draws the example's page"
