#!/usr/bin/env bash
# Data folders named in every script, on Windows: for each name of
# ph_name_of (tests/cross/cases.sh) a Windows program runs on a folder of
# that name beside the Linux program, on two cases: the worked example, and
# a run that fails at count 13, after its plot file's temporary file was
# made in the folder. Each pair must agree as ph_compare checks: exit
# status, files in the working folder (so the plot file is committed under
# the name, and nothing is left behind after the failure), ParHistos.d and
# ReadyFileFlag.d, and standard output and error after removing CR, where
# the name stands in UTF-8. All runs start at once, under one wineserver.
#
# Usage: wine-names.sh WORKDIR NATIVE50 CROSSEXE WINEPREFIX [LOADER]
#   CROSSEXE  the Windows parhistos50 (a .exe); LOADER: /usr/lib/wine/wine64
#             (the default) or /usr/lib/wine/wine for a 32-bit program
# Prints one line per name and case; exits 1 when any pair disagrees.
set -euo pipefail
work=$1 native=$2 crossexe=$3 wineprefix=$4 loader=${5:-/usr/lib/wine/wine64}
here=$(dirname "$0")

ph_fail() {
  echo "FAIL [names $id $case]: $*" >&2
  exit 1
}
source "$here/cases.sh"
[[ -x $loader ]] || { echo "FAIL: $loader missing: run scripts/install-deps.sh cross" >&2; exit 1; }

cases=(worked toowide)
export WINEPREFIX=$wineprefix
pids=()
for id in "${ph_name_ids[@]}"; do
  ph_data=$(ph_name_of "$id")
  for case in "${cases[@]}"; do
    ph_make_case "$case" "$work/$id-$case" ""
    ph_run "$work/$id-$case/native" "$native" &
    pids+=($!)
    ph_run "$work/$id-$case/cross" env "${ph_wine_env[@]}" "$loader" "$crossexe" &
    pids+=($!)
  done
done
wait "${pids[@]}"

failed=0
for id in "${ph_name_ids[@]}"; do
  ph_data=$(ph_name_of "$id")
  for case in "${cases[@]}"; do
    if (ph_compare "$case" "$work/$id-$case" crlf &&
      grep -qF "datafile name = $ph_data" "$work/$id-$case/cross/out.txt" ||
      ph_fail "the name is not in the console text as UTF-8"); then
      echo "ok [names $id $case]: '$ph_data' as on Linux"
    else
      failed=1
    fi
  done
done
exit $failed
