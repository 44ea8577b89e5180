#!/usr/bin/env bash
# Makes the README's pictures of the report and the example page it links:
# runs parhistos50 and parhistos-report on a copy of examples/run1 and has
# headless Chromium draw the page at 1280 pixels wide. Writes
#   docs/example-report.html  the example run's page itself
#   docs/report-counts.png    its top: the heading and the counts chart
#   docs/report-checks.png    its section of the run's own checks
#   docs/report-k3.png        the top of its section of k = 3 components: the
#                             summary, the overlays, the first component's
#                             panels with their traces and its pair plots
#   docs/report-mixture.png   the top of the section of k = 2 of the mixture
#                             run of tests/report/make_run.py (--names
#                             weight,mean,variance): overlays and a constant
#   docs/report-predictive.png the section of the posterior predictive
#                             density of the mixture run (--mixture
#                             weight,mean,variance)
#   docs/report-switching.png the top of the section of k = 2 of its slow
#                             run, whose components switch labels, above the
#                             same with --order-by mean
#   docs/report-chains-agree.png  four chains of make_run.py's moving run
#                             compared: the verdict and the shares of k
#   docs/report-chains-differ.png three of them and its reversed run: the
#                             verdict, above the section of k = 2 with the
#                             different labellings and the chains' panels
#   docs/report-log.png       the top of the section of k = 2 of the spread
#                             run of make_run.py with --log variance: its
#                             variances on a log axis
# The copied files get the time of the example's last commit, which the page
# shows, so the page changes only when the programs or the example do.
# Usage: scripts/screenshots.sh   (Chromium from `scripts/install-deps.sh test`)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build
png=$root/tests/report/pngtool.py
command -v chromium >/dev/null || { echo "screenshots: chromium missing" >&2; exit 1; }

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target parhistos50 parhistos-report >/dev/null

tmp=$(mktemp -d "${TMPDIR:-/tmp}/screenshots.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cp -r examples/run1 "$tmp/"
cd "$tmp"
"$build/parhistos50" run1 </dev/null >/dev/null
stamp=$(git -C "$root" log -1 --format=%cI -- examples/run1)
touch -d "$stamp" run1/Init.d run1/1.Par run1/ParHistos.d
"$build/parhistos-report" run1 >/dev/null
mkdir -p "$root/docs"
cp run1/ParHistos.html "$root/docs/example-report.html"

# The mixture run and the slow run, with the same time stamps.
python3 "$root/tests/report/make_run.py" mixture mixture
"$build/parhistos50" mixture </dev/null >/dev/null
touch -d "$stamp" mixture/Init.d mixture/1.Par mixture/ParHistos.d
cp -r mixture predictive
"$build/parhistos-report" --names weight,mean,variance mixture >/dev/null
"$build/parhistos-report" --mixture weight,mean,variance predictive >/dev/null 2>&1
python3 "$root/tests/report/make_run.py" slow slow
"$build/parhistos50" slow </dev/null >/dev/null
touch -d "$stamp" slow/Init.d slow/1.Par slow/ParHistos.d
cp -r slow ordered
"$build/parhistos-report" --names weight,mean,variance slow >/dev/null
"$build/parhistos-report" --names weight,mean,variance --order-by mean ordered >/dev/null

# The page's section borders (h2, #d5dbe3): above the counts, the checks,
# then above each k = 1, 2, ... A picture starts right below its border and
# ends 12 pixels above the next, or after at most MOST rows.
crop() {  # crop SHOT FROM-BORDER TO-BORDER OUT [MOST]
  local -a rules
  mapfile -t rules < <(python3 "$png" rules "$1" d5dbe3)
  ((${#rules[@]} > $3)) || { echo "screenshots: $1: found ${#rules[@]} section borders, expected $(($3 + 1))" >&2; exit 1; }
  local top=$(( $2 < 0 ? 0 : rules[$2] + 1 ))
  local height=$((rules[$3] - 12 - top))
  local most=${5:-$height}
  ((height <= most)) || height=$most
  python3 "$png" crop "$1" "$top" "$height" "$4"
}
bash "$root/tests/report/shoot.sh" "$tmp/run1/ParHistos.html" "$tmp/page.png" 1280,16000
crop page.png -1 1 "$root/docs/report-counts.png"
crop page.png 1 2 "$root/docs/report-checks.png"
crop page.png 4 5 "$root/docs/report-k3.png" 1330
bash "$root/tests/report/shoot.sh" "$tmp/mixture/ParHistos.html" "$tmp/mixture.png" 1280,9000
crop mixture.png 3 4 "$root/docs/report-mixture.png" 1560
bash "$root/tests/report/shoot.sh" "$tmp/predictive/ParHistos.html" "$tmp/predictive.png" 1280,9000
crop predictive.png 2 3 "$root/docs/report-predictive.png"
bash "$root/tests/report/shoot.sh" "$tmp/slow/ParHistos.html" "$tmp/slow.png" 1280,9000
bash "$root/tests/report/shoot.sh" "$tmp/ordered/ParHistos.html" "$tmp/ordered.png" 1280,9000
crop slow.png 3 4 switched.png 1010
crop ordered.png 3 4 ordered-k2.png 1010
python3 "$png" stack "$root/docs/report-switching.png" switched.png ordered-k2.png
# A slot on a log axis.
python3 "$root/tests/report/make_run.py" spread spread
touch -d "$stamp" spread/Init.d spread/1.Par
"$build/parhistos-report" --names weight,mean,variance --log variance spread >/dev/null
bash "$root/tests/report/shoot.sh" "$tmp/spread/ParHistos.html" "$tmp/spread.png" 1280,6000
mapfile -t rules < <(python3 "$png" rules spread.png d5dbe3)  # its k = 2, the last section, from its border
python3 "$png" crop spread.png $((rules[3] + 1)) 1000 "$root/docs/report-log.png"
# Four chains that agree, and three of them with one in another labelling.
for seed in 1 2 3 4; do python3 "$root/tests/report/make_run.py" moving "m$seed" "$seed"; done
python3 "$root/tests/report/make_run.py" reversed reversed 4
touch -d "$stamp" m?/Init.d m?/1.Par reversed/Init.d reversed/1.Par
"$build/parhistos-report" --names weight,mean,variance -o agree.html m1 m2 m3 m4 >/dev/null
"$build/parhistos-report" --names weight,mean,variance -o differ.html m1 m2 m3 reversed >/dev/null
bash "$root/tests/report/shoot.sh" "$tmp/agree.html" "$tmp/agree.png" 1280,3000
crop agree.png -1 1 "$root/docs/report-chains-agree.png"
bash "$root/tests/report/shoot.sh" "$tmp/differ.html" "$tmp/differ.png" 1280,6000
crop differ.png -1 0 differ-top.png 330
crop differ.png 3 4 differ-k2.png 1100
python3 "$png" stack "$root/docs/report-chains-differ.png" differ-top.png differ-k2.png
echo "screenshots: docs/example-report.html, docs/report-counts.png, docs/report-checks.png," \
  "docs/report-k3.png, docs/report-mixture.png, docs/report-predictive.png, docs/report-switching.png," \
  "docs/report-chains-agree.png, docs/report-chains-differ.png, docs/report-log.png"
