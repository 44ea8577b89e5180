#!/usr/bin/env bash
# Headless Chromium draws one page into a PNG screenshot (tests/report/cdp.py):
# in the browser that PH_BROWSER names, started once by `cdp.py start` for
# many screenshots, or else in one started for this screenshot alone.
# Used by the browser test, scripts/screenshots.sh and scripts/bench-browser.sh.
# Usage: shoot.sh PAGE PNG WIDTH,HEIGHT   (PAGE: an absolute path)
set -euo pipefail
page=$1 png=$2 size=$3
cdp=$(dirname "$0")/cdp.py
command -v chromium >/dev/null || { echo "chromium missing: run scripts/install-deps.sh test" >&2; exit 1; }
if [[ -z ${PH_BROWSER:-} ]]; then
  PH_BROWSER=$(mktemp -d "${TMPDIR:-/tmp}/shoot.XXXXXX")
  trap 'python3 "$cdp" stop "$PH_BROWSER"; rm -rf "$PH_BROWSER"' EXIT
  python3 "$cdp" start "$PH_BROWSER"
fi
python3 "$cdp" shot "$PH_BROWSER" "$page" "$png" "$size" || { echo "chromium failed on $page" >&2; exit 1; }
[[ -s $png ]] || { echo "chromium wrote no screenshot of $page" >&2; exit 1; }
