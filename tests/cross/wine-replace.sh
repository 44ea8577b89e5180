#!/usr/bin/env bash
# A finished plot file that cannot be moved over ParHistos.d, on Windows: the
# 64-bit stand-in under wine64, with a folder named ParHistos.d in the data
# folder. The run must end with status 1 and one line that gives the
# system's own text for the failure and names where the result was kept;
# the kept file must be the complete plot file (the Linux program's, with CR
# LF line ends), and nothing else may be left behind: no ready flag, no other
# temporary file.
#
# Usage: wine-replace.sh WORKDIR NATIVE50 CROSSDIR WINEPREFIX
set -euo pipefail
work=$1 native=$2 crossdir=$3 wineprefix=$4

ph_fail() {
  echo "FAIL [wine64 replace]: $*" >&2
  exit 1
}
source "$(dirname "$0")/cases.sh"

rm -rf "$work"
mkdir -p "$work/native/run" "$work/cross/run/ParHistos.d/x"
ph_write_init "$work/native/run" 1
printf '4\n1 1.0 10.0 0.5\n1 1.1 20.0 0.6\n1 3.0 30.0 0.7\n1 5.0 50.0 0.9\n' >"$work/native/run/1.Par"
cp "$work/native/run/Init.d" "$work/native/run/1.Par" "$work/cross/run/"
ph_run "$work/native" "$native"
ph_run "$work/cross" env "${ph_wine_env[@]}" WINEPREFIX="$wineprefix" /usr/lib/wine/wine64 \
  "$crossdir/parhistos50_quick.exe"

[[ $(cat "$work/cross/status.txt") == 1 ]] || ph_fail "exit status $(cat "$work/cross/status.txt"), expected 1"
err=$(tr -d '\r' <"$work/cross/err.txt")
pattern='^parhistos50: run/ParHistos\.d: cannot replace the plot file: (.+); result kept in (run/ParHistos\.d\.tmp-[0-9]+-1)$'
[[ $err =~ $pattern ]] || ph_fail "message: '$err'"
[[ ${BASH_REMATCH[1]} != "Input/output error" ]] || ph_fail "the system's reason is lost: '$err'"
kept=$work/cross/${BASH_REMATCH[2]}
[[ -f $kept ]] || ph_fail "the kept result $kept is missing"
ph_crlf_to_lf "the kept result" "$kept" "$work/kept.txt"
cmp -s "$work/kept.txt" "$work/native/run/ParHistos.d" || ph_fail "the kept result is not the complete plot file"
[[ ! -e $work/cross/ReadyFileFlag.d ]] || ph_fail "a ready flag after a failed run"
leftovers=$(cd "$work/cross" && find . -name '*.tmp-*' ! -path "./${BASH_REMATCH[2]}")
[[ -z $leftovers ]] || ph_fail "left behind: $leftovers"
echo "ok [wine64 replace]: '${BASH_REMATCH[1]}', result kept complete"
