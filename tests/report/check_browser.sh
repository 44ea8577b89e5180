#!/usr/bin/env bash
# Report pages in a real browser: headless Chromium draws them into
# screenshots 1280 pixels wide, which must show what the page holds:
# - the example run's page: more than one colour, and both the histograms'
#   fill and the counts chart's bars on at least 0.5% of the pixels each;
# - a mixture run's page (make_run.py): the overlays' lines in the first two
#   components' colours, and the tinted panels of its constant parameters;
# - a page of a folder named with 240 letters: nothing drawn in the window's
#   last 8 columns, as the heading wraps in place of widening the page;
# - the example's trace of k, its parameters' traces (their lines and
#   bands) and pair plots, an outlier run's overflow bar, the mark of its
#   far value on its trace and its --order-by heading, and the mixture
#   run's posterior predictive density (--mixture: its band and its line)
#   (below), each check failing on the same page with its part taken out;
# - the comparison of four chains, one with another labelling (below): its
#   verdict, its shares chart and a count's per-chain histograms, each
#   check failing with its part taken out.
# A blank page must fail the same checks. Every screenshot comes from one
# browser, started once (cdp.py).
# Usage: check_browser.sh REPORT PARHISTOS50 SOURCE_DIR
source "$(dirname "$0")/example.sh" "$@"
export PH_BROWSER=$tmp/browser
trap 'python3 "$here/cdp.py" stop "$PH_BROWSER"; rm -rf "$tmp"' EXIT
python3 "$here/cdp.py" start "$PH_BROWSER"
"$ph50" run1 </dev/null >/dev/null
"$report" run1 </dev/null >/dev/null
python3 "$here/make_run.py" mixture mixture
"$ph50" mixture </dev/null >/dev/null
"$report" mixture </dev/null >/dev/null
long=$(printf 'n%.0s' {1..240})
cp -r mixture "$long"
"$report" "$long" </dev/null >/dev/null

shoot() {  # shoot PAGE PNG HEIGHT
  bash "$here/shoot.sh" "$1" "$2" "1280,$3" || { echo "FAIL: no screenshot of $1"; exit 1; }
}
look() {  # look NAME PNG COLOURS...: fails when the colours do not show
  python3 "$here/pngtool.py" colours "${@:2}" || { echo "FAIL: the screenshot of $1 looks blank or broken"; exit 1; }
}

histfill=a9c8e8 countbar=7fa9d6                 # .hist and .bar in the page's style
line1=1f77b4:2000 line2=ff7f0e:2000 still=f5e8c8  # .c1, .c2 (thin lines) and .still
shoot "$tmp/run1/ParHistos.html" page.png 4000
look "the example's page" page.png $histfill $countbar
shoot "$tmp/mixture/ParHistos.html" mixture.png 7000
look "the mixture's page" mixture.png $histfill $line1 $line2 $still
shoot "$tmp/$long/ParHistos.html" long.png 800
python3 "$here/pngtool.py" blankright long.png 8 ||
  { echo "FAIL: the page of a long folder name is wider than the window"; exit 1; }

printf '<!DOCTYPE html>\n<html><body style="background:#fff"></body></html>\n' >blank.html
shoot "$tmp/blank.html" blank.png 2000
for colours in "$histfill $countbar" "$line1 $line2 $still"; do
  if python3 "$here/pngtool.py" colours blank.png $colours; then
    echo "FAIL: a blank page passes the check of $colours"
    exit 1
  fi
done
# The run's checks: in the screenshot's section of the checks (between the
# second and third section rules), the trace of k must show its line's
# colour on at least 1,500 pixels; the same page with the trace's path taken
# out must fail the check.
ktrace=6a3d9a:1500
check_trace() {  # check_trace PAGE: 0 when the trace is drawn
  local shot rows
  shot=$(basename "$1" .html)
  shoot "$1" "$shot.png" 2000
  mapfile -t rows < <(python3 "$here/pngtool.py" rules "$shot.png" d5dbe3)
  (( ${#rows[@]} >= 3 )) || { echo "no section of the checks in the screenshot of $1"; return 1; }
  python3 "$here/pngtool.py" crop "$shot.png" "${rows[1]}" $(( rows[2] - rows[1] )) "$shot-checks.png"
  python3 "$here/pngtool.py" colours "$shot-checks.png" $ktrace
}
check_trace "$tmp/run1/ParHistos.html" || { echo "FAIL: the trace of k looks blank or broken"; exit 1; }
sed '/class="trace"/,/<\/svg>/{/^<path class="ktrace"/d}' run1/ParHistos.html >notrace.html
if check_trace "$tmp/notrace.html" >/dev/null; then
  echo "FAIL: a page without the trace of k passes the check"
  exit 1
fi

# part NAME PAGE HEIGHT COLOURS SED: the screenshot of PAGE shows COLOURS,
# and the page with SED applied does not.
part() {
  local name=$1 page=$2 height=$3 colours=$4 script=$5
  shoot "$tmp/$page" part.png "$height"
  python3 "$here/pngtool.py" colours part.png $colours >/dev/null ||
    { echo "FAIL: the screenshot of $page does not show $name"; exit 1; }
  sed "$script" "$page" >without.html
  shoot "$tmp/without.html" without.png "$height"
  if python3 "$here/pngtool.py" colours without.png $colours >/dev/null; then
    echo "FAIL: a page without $name passes the check of it"
    exit 1
  fi
}
# The example's first count: its parameters' traces (the lines through
# their sweeps, .vline or .vthin; the light band under them, .vtrace, is
# too near the line's blended edges in colour to be told apart) and the
# darkest cells of its pair plots (.pl4).
part "the parameters' traces" run1/ParHistos.html 4000 2e8b57:3000 '/<path class="v\(line\|thin\)"/d'
part "the pair plots" run1/ParHistos.html 4000 045c9a:1500 '/<path class="pl[1-4]"/d'
# A run with a far value in one component (make_run.py outlier), ordered by
# slot 2: the overflow bar's tinted gutter (.gutter) and the heading that
# says so (.ordered).
python3 "$here/make_run.py" outlier outlier
"$ph50" outlier </dev/null >/dev/null
"$report" --order-by 2 outlier </dev/null >/dev/null
part "an overflow bar" outlier/ParHistos.html 5000 ffd9a0:1500 '/<rect class="gutter"/d'
part "the far value's mark on its trace" outlier/ParHistos.html 5000 e6550d:10 '/<path class="far"/d'
part "the --order-by heading" outlier/ParHistos.html 800 d9b8f0:800 's/<b class="ordered">/<b>/'
# The mixture run with --mixture: the posterior predictive density's band
# and its line, over the run and for each k.
cp -r mixture predictive
"$report" --mixture weight,mean,variance predictive </dev/null >/dev/null 2>&1
# Within its section (the third, after the counts and the checks): the
# band's light blue is near the grid lines' grey, so it is counted there.
check_predictive() {  # check_predictive PAGE COLOUR:LEAST: 0 when the section shows it
  shoot "$1" predictive.png 3000
  local -a rows
  mapfile -t rows < <(python3 "$here/pngtool.py" rules predictive.png d5dbe3)
  ((${#rows[@]} > 3)) || return 1
  python3 "$here/pngtool.py" crop predictive.png "${rows[2]}" $(( rows[3] - rows[2] )) predictive-section.png
  python3 "$here/pngtool.py" colours predictive-section.png "$2" >/dev/null
}
for what in "band:cfe0f3:40000:/<path fill=\"#cfe0f3\"/d" "line:1f4e8c:1500:/class=\"density\"/d"; do
  IFS=: read -r name colour least script <<<"$what"
  check_predictive "$tmp/predictive/ParHistos.html" "$colour:$least" ||
    { echo "FAIL: the predictive density's $name does not show"; exit 1; }
  sed "$script" predictive/ParHistos.html >without.html
  if check_predictive "$tmp/without.html" "$colour:$least"; then
    echo "FAIL: a page without the predictive density's $name passes the check of it"
    exit 1
  fi
done


# Four chains, the fourth with its components in reverse order: the
# verdict that they do not agree (its tint, .verdict.differ), the shares
# chart's bars of chain 3 (.fill.c3) and, in the section of k = 1 (between
# the third and fourth section rules), chain 4's lines (.c4).
for seed in 1 2 3; do python3 "$here/make_run.py" moving "m$seed" "$seed"; done
python3 "$here/make_run.py" reversed reversed 4
"$report" m1 m2 m3 reversed </dev/null >/dev/null
part "the verdict" ParHistos-chains.html 800 fde2e0:30000 '/<p id="verdict"/d'
part "the shares chart" ParHistos-chains.html 1400 2ca02c:3000 '/<rect class="fill c/d'
check_overlay() {  # check_overlay PAGE: 0 when chain 4's lines show in k = 1's section
  local rows
  shoot "$1" overlay.png 3000
  mapfile -t rows < <(python3 "$here/pngtool.py" rules overlay.png d5dbe3)
  (( ${#rows[@]} >= 4 )) || { echo "no section of k = 1 in the screenshot of $1"; return 1; }
  python3 "$here/pngtool.py" crop overlay.png "${rows[2]}" $(( rows[3] - rows[2] )) overlay-k1.png
  python3 "$here/pngtool.py" colours overlay-k1.png d62728:700
}
check_overlay "$tmp/ParHistos-chains.html" || { echo "FAIL: the chains' histograms look blank or broken"; exit 1; }
sed '/^<polyline class="line c/d' ParHistos-chains.html >nooverlay.html
if check_overlay "$tmp/nooverlay.html" >/dev/null; then
  echo "FAIL: a comparison without the chains' histograms passes the check"
  exit 1
fi

echo "ok: Chromium draws the pages of the example (its traces and pair plots too), of a mixture, of a long" \
  "folder name, of an outlier (its overflow bar and --order-by heading), of a mixture's predictive density and of four chains compared (the" \
  "verdict, the shares chart, the chains' histograms)"
