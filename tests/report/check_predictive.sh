#!/usr/bin/env bash
# The posterior predictive density of --mixture against numpy, on a small
# run written in two orders of its slots (check_predictive.py).
# Usage: check_predictive.sh REPORT SOURCE_DIR
set -euo pipefail
report=$1 here=$2/tests/report
py=python3
"$py" -c 'import numpy' 2>/dev/null || py=/usr/bin/python3
"$py" -c 'import numpy' 2>/dev/null || { echo "FAIL: numpy missing: run scripts/install-deps.sh test"; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/report-predictive.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
"$py" "$here/check_predictive.py" "$report" "$tmp" </dev/null
