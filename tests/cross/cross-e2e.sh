#!/usr/bin/env bash
# End-to-end comparison of a cross-built stand-in program with the native
# Linux one on one case of tests/cross/cases.sh: both run side by side, then
# their exit status, console text, data-folder files and ReadyFileFlag.d must
# agree. The stand-ins are the programs with the short pause (*_quick).
#
# Usage: cross-e2e.sh TARGET CASE WORKDIR NATIVE50 NATIVE40 CROSSDIR GENRUN [WINEPREFIX]
#   TARGET  wine64: CROSSDIR holds the 64-bit Windows .exe files, run under
#                   wine64; their text files and console text end lines with
#                   CR LF, which must be the only difference.
#           qemu32: CROSSDIR holds the 32-bit x86 Linux programs, run under
#                   qemu-i386-static; everything must be byte for byte equal.
#           qemuarm64: CROSSDIR holds the 64-bit ARM Linux programs, run
#                   under qemu-aarch64-static; byte for byte equal as well.
#   CASE    worked | boundary40 | generated50 | generated40 | badtoken
#   NATIVE50, NATIVE40  the Linux programs (the test builds with the short
#           pause will do: the pause is the only difference)
# Prints what differs and exits 1 when a check fails.
set -euo pipefail

target=$1 case=$2 work=$3 native50=$4 native40=$5 crossdir=$6 genrun=$7 wineprefix=${8:-}

ph_fail() {
  echo "FAIL [$target $case]: $*" >&2
  exit 1
}
source "$(dirname "$0")/cases.sh"

bins=$(ph_case_bins "$case")
native=$native50
[[ $bins == 40 ]] && native=$native40
case $target in
  wine64)
    tool=/usr/lib/wine/wine64 lineends=crlf
    cross=(env "${ph_wine_env[@]}" WINEPREFIX="$wineprefix" "$tool" "$crossdir/parhistos${bins}_quick.exe")
    ;;
  qemu32 | qemuarm64)
    tool=qemu-i386-static
    [[ $target == qemuarm64 ]] && tool=qemu-aarch64-static
    tool=$(command -v "$tool" || echo "$tool") lineends=lf
    cross=("$tool" "$crossdir/parhistos${bins}_quick")
    ;;
  *) ph_fail "unknown target" ;;
esac
[[ -x $tool ]] || ph_fail "$tool missing: run scripts/install-deps.sh cross"

ph_make_case "$case" "$work" "$genrun"
ph_run "$work/native" "$native" &
native_pid=$!
ph_run "$work/cross" "${cross[@]}" &
cross_pid=$!
wait "$native_pid" || ph_fail "could not run the native program"
wait "$cross_pid" || ph_fail "could not run the cross-built program"

ph_compare "$case" "$work" "$lineends"
echo "ok [$target $case]: same status, console text and files"
