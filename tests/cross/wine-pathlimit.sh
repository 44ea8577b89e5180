#!/usr/bin/env bash
# The path limit on Windows: the 64-bit stand-in under wine64 bounds the full
# path of the data folder (drive, working folder and name), not the name as
# typed. A folder whose full path has 229 characters is the longest that
# leaves room for "\ParHistos.d" and the temporary suffix within MAX_PATH:
# the run succeeds and leaves no temporary file. One character more ends the
# run with status 2 and the one message, before any file is touched.
#
# Usage: wine-pathlimit.sh WORKDIR CROSSDIR WINEPREFIX
set -euo pipefail
work=$1 crossdir=$2 wineprefix=$3

ph_fail() {
  echo "FAIL [wine64 path limit]: $*" >&2
  exit 1
}
source "$(dirname "$0")/cases.sh"

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd -P)
# Under wine the working folder /a/b is Z:\a\b; a relative name N has the
# full path Z:\a\b\N.
prefix=$((2 + ${#work} + 1))
for length in 229 230; do
  name=$(printf 'n%.0s' $(seq $((length - prefix))))
  mkdir "$work/$name"
  ph_write_init "$work/$name" 1
  printf '1\n1 1.0 10.0 0.5\n' >"$work/$name/1.Par"
  status=0
  (cd "$work" && env "${ph_wine_env[@]}" WINEPREFIX="$wineprefix" /usr/lib/wine/wine64 \
    "$crossdir/parhistos50_quick.exe" "$name" </dev/null >out.txt 2>err.txt) || status=$?
  err=$(tr -d '\r' <"$work/err.txt")
  if ((length == 229)); then
    ((status == 0)) || ph_fail "full path of 229 characters: status $status: $err"
    [[ -f $work/$name/ParHistos.d ]] || ph_fail "full path of 229 characters: no plot file"
  else
    ((status == 2)) || ph_fail "full path of 230 characters: status $status, expected 2: $err"
    [[ $err == *"its path has 230 characters; at most 229"*"limit of 259" ]] ||
      ph_fail "full path of 230 characters: message '$err'"
    [[ ! -e $work/$name/ParHistos.d ]] || ph_fail "full path of 230 characters: a plot file"
  fi
done
leftovers=$(find "$work" -name '*.tmp-*')
[[ -z $leftovers ]] || ph_fail "left behind: $leftovers"
echo "ok [wine64 path limit]: 229 characters accepted, 230 refused"
