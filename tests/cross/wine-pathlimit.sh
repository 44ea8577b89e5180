#!/usr/bin/env bash
# Long paths on Windows: the 64-bit stand-in under wine64, with data folders
# whose full paths (drive, working folder and name) are far beyond the 259
# characters of the system's ANSI functions.
#
#   300 and 1000 characters (the second through a folder named in Japanese):
#     the run completes, commits ParHistos.d and leaves no temporary file.
#     Wine takes long names without the "\\?\" prefix too, unlike Windows:
#     its trace of the file calls (on a short name, which the trace shows
#     whole) shows that every call of the program on its files goes through
#     the prefixed full path.
#   The limit, in UTF-8 bytes of the full path: at 32,729 bytes (the longest
#     that leaves room for "\ParHistos.d" and the temporary suffix within
#     32,759) the name is taken, and the run only finds no such folder
#     (status 1: wine keeps a Linux path within 4,096 bytes); at 32,730 bytes
#     it stops at once with status 2 and the one message. Both names are
#     written in Japanese, three bytes a character, so that the command line
#     stays within Windows' 32,767 characters.
#
# Usage: wine-pathlimit.sh WORKDIR CROSSDIR WINEPREFIX
set -euo pipefail
export LC_ALL=C.UTF-8  # ${#name} counts characters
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
# full path Z:\a\b\N: this many characters (and bytes) before N.
before=$((2 + ${#work} + 1))

repeat() {  # repeat TEXT N: TEXT N times
  local i
  for ((i = 0; i < $2; ++i)); do printf %s "$1"; done
}

# Prints a relative name of folders (at most 200 characters each, so any
# file system takes them) whose full path has LENGTH characters, after a
# first folder FIRST.
long_name() {  # long_name LENGTH FIRST
  local left=$(($1 - before - ${#2})) name=$2 part
  while ((left > 0)); do
    part=$((left - 1 > 200 ? 200 : left - 1))
    ((part > 0)) || ph_fail "no room for one more folder"
    name+=/$(repeat n "$part")
    left=$((left - part - 1))
  done
  echo "$name"
}

run() {  # run NAME: parhistos50 on NAME in $work, its status in $status, its error text in $err
  status=0
  (cd "$work" && env "${ph_wine_env[@]}" WINEPREFIX="$wineprefix" /usr/lib/wine/wine64 \
    "$crossdir/parhistos50_quick.exe" "$1" </dev/null >out.txt 2>err.txt) || status=$?
  err=$(tr -d '\r' <"$work/err.txt")
}

for length in 300 1000; do
  first=p$length
  ((length < 1000)) || first='データ'
  name=$(long_name "$length" "$first")
  ((before + ${#name} == length)) || ph_fail "made a name of $((before + ${#name})) characters, not $length"
  mkdir -p "$work/$name"
  ph_write_init "$work/$name" 1
  printf '1\n1 1.0 10.0 0.5\n' >"$work/$name/1.Par"
  run "$name"
  ((status == 0)) || ph_fail "full path of $length characters: status $status: $err"
  [[ -f $work/$name/ParHistos.d ]] || ph_fail "full path of $length characters: no plot file"
  grep -qF "Output file = $name/ParHistos.d" "$work/out.txt" ||
    ph_fail "full path of $length characters: the name is not shown whole"
  echo "ok [wine64 path limit]: a full path of $length characters runs and commits"
done

mkdir "$work/short"
ph_write_init "$work/short" 1
printf '1\n1 1.0 10.0 0.5\n' >"$work/short/1.Par"
(cd "$work" && env "${ph_wine_env[@]}" WINEDEBUG=trace+file WINEPREFIX="$wineprefix" \
  /usr/lib/wine/wine64 "$crossdir/parhistos50_quick.exe" short </dev/null >out.txt 2>trace.txt) ||
  ph_fail "the traced run failed"
calls=$(grep -E ':trace:file:(CreateFileW|MoveFileWithProgressW|GetFileAttributesW|GetFileAttributesExW|DeleteFileW) .*(Init\.d|1\.Par|ParHistos\.d|ReadyFileFlag\.d)' "$work/trace.txt" || true)
[[ $(wc -l <<<"$calls") -ge 8 ]] || ph_fail "too few file calls traced: $calls"
unprefixed=$(grep -vF 'L"\\\\?\\Z:\\' <<<"$calls" || true)
[[ -z $unprefixed ]] || ph_fail "file calls without the \\\\?\\ prefix: $unprefixed"
echo "ok [wine64 path limit]: all $(wc -l <<<"$calls") file calls on the run's files take the prefixed full path"

# Names that need not exist: the check comes before any file is touched.
for bytes in 32729 32730; do
  count=$(((bytes - before) / 3)) pad=$(((bytes - before) % 3))
  name=$(repeat デ "$count")$(repeat n "$pad")
  ((before + $(printf %s "$name" | wc -c) == bytes)) || ph_fail "made a name of the wrong length for $bytes bytes"
  run "$name"
  if ((bytes == 32729)); then
    ((status == 1)) || ph_fail "full path of $bytes bytes: status $status, expected 1: ${err:0:200}"
    [[ $err == *"/Init.d: cannot open: "* && $err != *"too long"* ]] ||
      ph_fail "full path of $bytes bytes: message '${err:0:200}...'"
  else
    ((status == 2)) || ph_fail "full path of $bytes bytes: status $status, expected 2: ${err:0:200}"
    [[ $err == *"its path has 32730 characters; at most 32729"*"limit of 32759" ]] ||
      ph_fail "full path of $bytes bytes: message '${err: -200}'"
  fi
done
echo "ok [wine64 path limit]: a full path of 32,729 bytes is taken, 32,730 refused"
leftovers=$(find "$work" -name '*.tmp-*')
[[ -z $leftovers ]] || ph_fail "left behind: $leftovers"
