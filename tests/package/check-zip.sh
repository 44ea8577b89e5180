#!/usr/bin/env bash
# Makes the Windows zip of the 32-bit Windows build with CPack and checks it
# as a user gets it: its name, one top folder holding exactly the programs'
# .exe files and README.txt; each .exe a PE32 console program for Intel
# 80386 importing only what Windows ships (tests/cross/check-exe.sh); the
# README with CR LF line ends only, naming the version and every program.
#
# Usage: check-zip.sh WIN32BUILD VERSION PROGRAM...
#   WIN32BUILD  the cross build folder (cmake/mingw-i686.cmake)
#   VERSION     the project's; PROGRAM...  the programs the zip holds
# Needs cpack, unzip, file and the mingw objdump (scripts/install-deps.sh cross).
# Prints what is wrong and exits 1 when a check fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

build=$1 version=$2
shift 2
command -v unzip >/dev/null || ph_fail "unzip missing: run scripts/install-deps.sh cross"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

name=parhistos-$version-win32
zip=$work/$name.zip
cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; ph_fail "cpack -G ZIP failed"; }
[[ -f $zip ]] || ph_fail "no ${zip##*/}; cpack made: $(cd "$work" && ls -- *.zip 2>/dev/null | tr '\n' ' ')"

unzip -Z1 "$zip" | grep -v '/$' | sort >"$work/files.txt"
{
  printf "$name/%s.exe\n" "$@"
  echo "$name/README.txt"
} | sort >"$work/want.txt"
cmp -s "$work/files.txt" "$work/want.txt" ||
  ph_fail "the zip holds $(tr '\n' ' ' <"$work/files.txt"), expected $(tr '\n' ' ' <"$work/want.txt")"

unzip -q "$zip" -d "$work/unpacked"
folder=$work/unpacked/$name
"$here/../cross/check-exe.sh" win32 "$folder" "$version" "$@" || ph_fail "the .exe files in the zip are not what Windows runs"

readme=$folder/README.txt
lines=$(tr -cd '\n' <"$readme" | wc -c)
crlf=$(grep -c $'\r$' "$readme" || true)
cr=$(tr -cd '\r' <"$readme" | wc -c)
[[ $lines -gt 0 && $lines == "$crlf" && $cr == "$crlf" ]] ||
  ph_fail "README.txt: $lines line ends, $crlf of them CR LF, $cr CR in all: expected CR LF only"
tail -c 2 "$readme" | cmp -s - <(printf '\r\n') || ph_fail "README.txt: the last line has no CR LF"
grep -q "^parhistos $version for Windows"$'\r$' "$readme" || ph_fail "README.txt does not name version $version"
for program in "$@"; do
  grep -q "$program\.exe" "$readme" || ph_fail "README.txt does not describe $program.exe"
done
for status in 0 1 2; do
  grep -q "^  $status  " "$readme" || ph_fail "README.txt does not explain exit status $status"
done
echo "ok: ${zip##*/} ($(stat -c %s "$zip") bytes) holds $(tr '\n' ' ' <"$work/files.txt")"
