#!/usr/bin/env bash
# The token table (tests/tools/tokentable.cpp, made by the Linux build) read
# through the scanner of a cross build: every token must become its
# correctly rounded double there too.
#
# Usage: cross-tokentable.sh TARGET TOOL TABLEDIR WINEPREFIX
#   TARGET  qemu32, qemuarm64: TOOL is the 32-bit x86 or the ARM64 Linux
#                   tokentable, run under qemu-i386-static or
#                   qemu-aarch64-static;
#           wine64: TOOL is the 64-bit Windows tokentable.exe, run under
#                   wine64 in WINEPREFIX
#   TABLEDIR  the table's folder (tokentable make TABLEDIR)
# Prints the count and the first mismatches; exits 1 when a token differs.
set -euo pipefail
target=$1 tool=$(realpath "$2") table=$3 wineprefix=$4

ph_fail() {
  echo "FAIL [$target tokentable]: $*" >&2
  exit 1
}
source "$(dirname "$0")/cases.sh"

case $target in
  qemu32 | qemuarm64)
    emulator=qemu-i386-static
    [[ $target == qemuarm64 ]] && emulator=qemu-aarch64-static
    emulator=$(command -v "$emulator" || echo "$emulator")
    run=("$emulator")
    ;;
  wine64)
    emulator=/usr/lib/wine/wine64
    run=(env "${ph_wine_env[@]}" WINEPREFIX="$wineprefix" "$emulator")
    ;;
  *) ph_fail "unknown target" ;;
esac
[[ -x $emulator ]] || ph_fail "$emulator missing: run scripts/install-deps.sh cross"
# In the table's folder: a Windows program takes a relative name as it is.
cd "$table"
"${run[@]}" "$tool" check . </dev/null ||
  ph_fail "tokens read differently from their correctly rounded values, or the table is missing"
