#!/usr/bin/env bash
# Headless Chromium draws one page into a PNG screenshot: without a profile
# of the user's, network, updates, scroll bars or sandbox (we may be root),
# and within two minutes. Used by the browser test and scripts/screenshots.sh.
# Usage: shoot.sh PAGE PNG WIDTH,HEIGHT   (PAGE: an absolute path)
set -euo pipefail
page=$1 png=$2 size=$3
command -v chromium >/dev/null || { echo "chromium missing: run scripts/install-deps.sh test" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/shoot.XXXXXX")
trap 'rm -rf "$work"' EXIT
timeout -k 10 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync --hide-scrollbars \
  --user-data-dir="$work/profile" --window-size="$size" --screenshot="$png" "file://$page" \
  >"$work/chromium.log" 2>&1 ||
  { echo "chromium failed on $page:" >&2; tail -5 "$work/chromium.log" >&2; exit 1; }
[[ -s $png ]] || { echo "chromium wrote no screenshot of $page" >&2; tail -5 "$work/chromium.log" >&2; exit 1; }
