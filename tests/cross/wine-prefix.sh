#!/usr/bin/env bash
# Creates a wine prefix before the programs run in it (the first start of
# wine in an empty prefix takes several seconds, far longer under emulation).
# Does nothing when the prefix exists.
# Usage: wine-prefix.sh LOADER PREFIX
#   LOADER  /usr/lib/wine/wine64 (64-bit prefix) or /usr/lib/wine/wine
#           (32-bit wine: a prefix that also runs 32-bit programs)
set -euo pipefail
loader=$1 prefix=$2
source "$(dirname "$0")/cases.sh"
[[ -x $loader ]] || {
  echo "FAIL: $loader missing: scripts/install-deps.sh cross installs wine64, scripts/setup-wine32.sh wine" >&2
  exit 1
}
[[ -f $prefix/system.reg ]] && exit 0  # made by an earlier run
mkdir -p "$prefix"
# Output into a file: wine's helper processes keep inherited pipes open.
env "${ph_wine_env[@]}" WINEPREFIX="$prefix" "$loader" wineboot --init </dev/null >"$prefix.log" 2>&1 || {
  cat "$prefix.log" >&2
  echo "FAIL: $loader wineboot --init could not create $prefix" >&2
  exit 1
}
