#!/usr/bin/env bash
# Makes the README's pictures of the report and the example page it links:
# runs parhistos50 and parhistos-report on a copy of examples/run1 and has
# headless Chromium draw the page at 1280 pixels wide. Writes
#   docs/example-report.html  the example run's page itself
#   docs/report-counts.png    its top: the heading and the counts chart
#   docs/report-checks.png    its section of the run's checks of the series of k
#   docs/report-k3.png        its section of k = 3 components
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

# The whole page down to the section of k = 5, without scroll bars.
bash "$root/tests/report/shoot.sh" "$tmp/run1/ParHistos.html" "$tmp/page.png" 1280,6000

# The page's section borders (h2, #d5dbe3): above the counts, above the
# run's checks, then above each k = 1, 2, ... Each picture ends 12 pixels
# above the next border; a section's picture starts right below its own.
mapfile -t rules < <(python3 "$png" rules page.png d5dbe3)
((${#rules[@]} >= 6)) || { echo "screenshots: found ${#rules[@]} section borders, expected 6 or more" >&2; exit 1; }
section() {  # section N OUT: the section below border N
  python3 "$png" crop page.png $((rules[$1] + 1)) $((rules[$1 + 1] - rules[$1] - 13)) "$2"
}
python3 "$png" crop page.png 0 $((rules[1] - 12)) "$root/docs/report-counts.png"
section 1 "$root/docs/report-checks.png"
section 4 "$root/docs/report-k3.png"
echo "screenshots: docs/example-report.html, docs/report-counts.png, docs/report-checks.png, docs/report-k3.png"
