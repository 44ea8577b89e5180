#!/usr/bin/env bash
# The Windows deliverables as shipped: builds the PE32 programs
# parhistos50.exe and parhistos40.exe (build/cross/win32), runs them under
# 32-bit wine on every case of tests/cross/cases.sh and compares each run with
# the Linux programs: exit status and ReadyFileFlag.d, and, after removing CR,
# ParHistos.d, standard output and standard error (every line of them must
# end in CR LF).
#
# The machine is prepared first by scripts/setup-wine32.sh (i386 packages,
# wine32; qemu-i386-static in binfmt_misc where the kernel cannot run 32-bit
# programs), so this needs root. Every start of a Windows program costs
# wine's own start-up, under emulation about a minute: the prefix
# (build/cross/wine32prefix) is made once and kept, and all cases run at the
# same time under one persistent wineserver.
#
# Usage: scripts/test-wine32.sh   (scripts/test.sh runs it with PARHISTOS_WINE32=1)
# Ends with "wine32 stage: N passed, M failed"; exit status 1 if any failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
build=build
wine=/usr/lib/wine/wine
prefix=$root/$build/cross/wine32prefix
run_limit=900  # seconds for one program run; under emulation they take up to 5 minutes

scripts/install-deps.sh build test cross
scripts/setup-wine32.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPARHISTOS_CROSS=ON
cmake --build "$build" -j"$jobs" --target cross_win32 parhistos50_quick parhistos40_quick genrun

ph_fail() {
  echo "FAIL [wine32 $case]: $*" >&2
  exit 1
}
source tests/cross/cases.sh

start=$SECONDS
if [[ ! -f $prefix/system.reg ]]; then
  echo "wine32: creating the prefix $prefix (about 15 s; under qemu emulation about 5 minutes)"
  tests/cross/wine-prefix.sh "$wine" "$prefix"
  echo "wine32: prefix made in $((SECONDS - start)) s"
fi

export WINEPREFIX=$prefix
# One persistent wineserver for every run, stopped at the end. The one that
# made the prefix must have gone first; one left over by a run that was
# killed would never go by itself.
wineserver=$(dirname "$wine")/wineserver
timeout 120 "$wineserver" -w || "$wineserver" -k || true
# Its output into a file: it would hold a pipe to our caller open.
"$wineserver" -p </dev/null >"$prefix.server.log" 2>&1 ||
  { cat "$prefix.server.log" >&2; echo "FAIL: $wineserver -p could not start" >&2; exit 1; }
trap '"$wineserver" -k 2>/dev/null || true' EXIT

work_of() { echo "$root/$build/cross/tests/wine32-$1"; }
pids=()
for case in "${ph_cases[@]}"; do
  work=$(work_of "$case")
  bins=$(ph_case_bins "$case")
  ph_make_case "$case" "$work" "$build/tests/tools/genrun"
  ph_run "$work/native" "$root/$build/parhistos${bins}_quick" &
  pids+=($!)
  ph_run "$work/cross" timeout -k 10 "$run_limit" env "${ph_wine_env[@]}" "$wine" \
    "$root/$build/cross/win32/parhistos$bins.exe" &
  pids+=($!)
done
runs=$SECONDS
wait "${pids[@]}"
echo "wine32: ${#ph_cases[@]} cases run in $((SECONDS - runs)) s"

passed=0 failed=0
for case in "${ph_cases[@]}"; do
  work=$(work_of "$case")
  [[ $(cat "$work/cross/status.txt") != 124 ]] ||
    echo "FAIL [wine32 $case]: no end within $run_limit s" >&2
  if (ph_compare "$case" "$work" crlf); then
    echo "ok [wine32 $case]: parhistos$(ph_case_bins "$case").exe agrees with the Linux program"
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done
echo "wine32 stage: $passed passed, $failed failed ($((SECONDS - start)) s)"
((failed == 0))
