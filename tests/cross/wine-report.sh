#!/usr/bin/env bash
# Where a Windows parhistos-report may write a comparison, under wine: every
# case of tests/cross/report-cases.sh (run's files, a chain's folder by
# other Windows spellings, files of the user's, pages it may replace), each
# in a tree of its own. All runs start at once, under one wineserver; then
# each is checked as report-cases.sh says.
#
# Usage: wine-report.sh WORKDIR CROSSEXE WINEPREFIX [LOADER]
#   CROSSEXE  the Windows parhistos-report.exe; LOADER: /usr/lib/wine/wine64
#             (the default) or /usr/lib/wine/wine for a 32-bit program
# Prints one line per case; exits 1 when any fails.
set -euo pipefail
work=$1 crossexe=$2 wineprefix=$3 loader=${4:-/usr/lib/wine/wine64}
here=$(dirname "$0")

ph_fail() {
  echo "FAIL [report $id]: $*" >&2
  exit 1
}
source "$here/cases.sh"
source "$here/report-cases.sh"
[[ -x $loader ]] || { echo "FAIL: $loader missing: run scripts/install-deps.sh cross" >&2; exit 1; }

export WINEPREFIX=$wineprefix
mapfile -t ids < <(ph_report_ids)
pids=()
for id in "${ids[@]}"; do
  ph_report_make "$work/$id"
  ph_report_run "$id" "$work/$id" env "${ph_wine_env[@]}" "$loader" "$crossexe" &
  pids+=($!)
done
wait "${pids[@]}"

failed=0
for id in "${ids[@]}"; do
  if (ph_report_check "$id" "$work/$id"); then
    ph_report_case "$id" "$work/$id/tree"
    echo "ok [report $id]: ${rc_args[*]} (in ${rc_cwd}): status $rc_status"
  else
    failed=1
  fi
done
exit $failed
