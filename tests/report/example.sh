# Sourced by the report's checks of the example run: their arguments, and a
# temporary folder holding a copy of examples/run1, removed on exit, which
# becomes the working folder.
# Usage (in a script): source example.sh REPORT PARHISTOS50 SOURCE_DIR
set -euo pipefail
report=$1 ph50=$2 root=$3
here=$root/tests/report
tmp=$(mktemp -d "${TMPDIR:-/tmp}/report-check.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cp -r "$root/examples/run1" "$tmp/"
cd "$tmp"
