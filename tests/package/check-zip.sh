#!/usr/bin/env bash
# Makes the Windows zip of the 32-bit Windows build with CPack and checks it
# as a user gets it: its name, one top folder holding exactly the programs'
# .exe files, README.txt, LICENSE.txt, the example run examples/run1 and
# the example chains examples/chains (their files as in the source); each
# .exe a PE32 console program for Intel 80386 importing only what Windows ships
# (tests/cross/check-exe.sh); the README with CR LF line ends only, naming
# the version and every program; LICENSE.txt the text of LICENSE with CR LF
# line ends.
#
# Usage: check-zip.sh WIN32BUILD SOURCE VERSION PROGRAM...
#   WIN32BUILD  the cross build folder (cmake/mingw-i686.cmake)
#   SOURCE      the source folder (LICENSE, examples)
#   VERSION     the project's; PROGRAM...  the programs the zip holds
# Needs cpack, unzip, file and the mingw objdump (scripts/install-deps.sh cross).
# Prints what is wrong and exits 1 when a check fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

build=$1 source_dir=$2 version=$3
shift 3
command -v unzip >/dev/null || ph_fail "unzip missing: run scripts/install-deps.sh cross"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

name=parhistos-$version-win32
examples=(examples/run1 examples/chains)  # what cmake/packaging.cmake ships
zip=$work/$name.zip
cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; ph_fail "cpack -G ZIP failed"; }
[[ -f $zip ]] || ph_fail "no ${zip##*/}; cpack made: $(cd "$work" && ls -- *.zip 2>/dev/null | tr '\n' ' ')"

unzip -Z1 "$zip" | grep -v '/$' | sort >"$work/files.txt"
{
  printf "$name/%s.exe\n" "$@"
  printf "$name/%s\n" README.txt LICENSE.txt
  (cd "$source_dir" && find "${examples[@]}" -type f) | sed "s|^|$name/|"
} | sort >"$work/want.txt"
cmp -s "$work/files.txt" "$work/want.txt" ||
  ph_fail "the zip holds $(tr '\n' ' ' <"$work/files.txt"), expected $(tr '\n' ' ' <"$work/want.txt")"

unzip -q "$zip" -d "$work/unpacked"
folder=$work/unpacked/$name
"$here/../cross/check-exe.sh" win32 "$folder" "$version" "$@" || ph_fail "the .exe files in the zip are not what Windows runs"

for file in $(cd "$source_dir" && find "${examples[@]}" -type f); do
  cmp -s "$source_dir/$file" "$folder/$file" || ph_fail "$file differs from the source"
done

readme=$folder/README.txt
ph_check_crlf "$readme"
ph_check_crlf "$folder/LICENSE.txt" "$source_dir/LICENSE"
grep -q "^parhistos $version for Windows"$'\r$' "$readme" || ph_fail "README.txt does not name version $version"
for program in "$@"; do
  grep -q "$program\.exe" "$readme" || ph_fail "README.txt does not describe $program.exe"
done
grep -qF 'examples\run1' "$readme" || ph_fail "README.txt does not show how to run the example"
grep -qF 'examples\chains' "$readme" || ph_fail "README.txt does not show how to compare the example chains"
for status in 0 1 2; do
  grep -q "^  $status  " "$readme" || ph_fail "README.txt does not explain exit status $status"
done
echo "ok: ${zip##*/} ($(stat -c %s "$zip") bytes) holds $(tr '\n' ' ' <"$work/files.txt")"
