#!/usr/bin/env bash
# Starts or stops one persistent wineserver for a prefix. Without it each
# wine program connects to the server an earlier one left behind, which
# exits a few seconds after its last program: a program that connects just
# then stops at once with "wine client error:0: recvmsg: Connection reset by
# peer" (seen when the tests start many programs together).
#
# Usage: wine-server.sh start|stop PREFIX [WINESERVER]
#   WINESERVER  /usr/lib/wine/wineserver (the default)
set -euo pipefail
action=$1 prefix=$2 wineserver=${3:-/usr/lib/wine/wineserver}
export WINEPREFIX=$prefix
case $action in
  start)
    # The server that made the prefix must have gone first; one left over by
    # a run that was killed would never go by itself.
    timeout 120 "$wineserver" -w || "$wineserver" -k || true
    # Its output into a file: it would hold a pipe to our caller open.
    "$wineserver" -p </dev/null >"$prefix.server.log" 2>&1 || {
      cat "$prefix.server.log" >&2
      echo "FAIL: $wineserver -p could not start for $prefix" >&2
      exit 1
    }
    ;;
  stop) "$wineserver" -k 2>/dev/null || true ;;
  *) echo "usage: wine-server.sh start|stop PREFIX [WINESERVER]" >&2; exit 2 ;;
esac
