#!/usr/bin/env bash
# Makes the Debian package of a build with CPack and checks it as a user
# gets it: its name, control fields (version, architecture, a description,
# dependencies only on the C library and the C++ runtime), its files (the
# programs in /usr/bin, owned by root, the documentation in
# /usr/share/doc/parhistos, the manual pages in /usr/share/man/man1), and,
# unpacked into a temporary root with dpkg -x, each program's --version and
# parhistos50 writing the same files as the build's on the example run; the
# copyright file in Debian's machine-readable format with the licence of
# LICENSE, the changelog, each manual page rendering without a warning; and
# lintian finding no error in the package.
#
# Usage: check-deb.sh BUILD PARHISTOS50 SOURCE VERSION PROGRAM...
#   BUILD        the build folder; PARHISTOS50 its program, the reference
#   SOURCE       the source folder (LICENSE, docs/)
#   VERSION      the project's; PROGRAM...  the programs the package holds
# Needs cpack, dpkg-deb, dpkg-shlibdeps, man and lintian
# (scripts/install-deps.sh test).
# Prints what is wrong and exits 1 when a check fails.
set -euo pipefail
source "$(dirname "$0")/common.sh"

build=$1 reference=$2 source_dir=$3 version=$4
shift 4
command -v dpkg-shlibdeps >/dev/null || ph_fail "dpkg-shlibdeps missing: run scripts/install-deps.sh test"
command -v lintian >/dev/null || ph_fail "lintian missing: run scripts/install-deps.sh test"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

arch=$(dpkg --print-architecture)
deb=$work/parhistos_${version}_$arch.deb
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; ph_fail "cpack -G DEB failed"; }
[[ -f $deb ]] || ph_fail "no ${deb##*/}; cpack made: $(cd "$work" && ls -- *.deb 2>/dev/null | tr '\n' ' ')"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == parhistos ]] || ph_fail "Package: '$(field Package)'"
[[ $(field Version) == "$version" ]] || ph_fail "Version: '$(field Version)', expected $version"
[[ $(field Architecture) == "$arch" ]] || ph_fail "Architecture: '$(field Architecture)'"
[[ -n $(field Maintainer) ]] || ph_fail "no Maintainer"
description=$(field Description)
[[ $description == "histogram plot data"* && $description == *ParHistos.d* ]] ||
  ph_fail "Description: '$description'"
for program in "$@"; do
  [[ $description == *"$program "* ]] || ph_fail "Description does not name $program: '$description'"
done
# Depends: "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 11)", say.
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' | sort | tr '\n' ' ')
[[ $names == *"libc6 "* && $names == *"libstdc++6 "* ]] ||
  ph_fail "Depends: '$depends' does not name libc6 and libstdc++6"
for name in $names; do
  [[ $name =~ ^(libc6|libstdc\+\+6|libgcc-s1)$ ]] ||
    ph_fail "Depends: '$depends' names $name, beyond the C library and the C++ runtime"
done

# The files, with their owners: "-rwxr-xr-x root/root ... ./usr/bin/parhistos50".
dpkg-deb -c "$deb" >"$work/contents.txt"
awk '$1 !~ /^d/ { print $6 }' "$work/contents.txt" | sort >"$work/files.txt"
{
  printf './usr/bin/%s\n' "$@"
  printf './usr/share/man/man1/%s.1.gz\n' "$@"
  printf './usr/share/doc/parhistos/%s\n' README.md copyright changelog.gz
  (cd "$source_dir" && printf './usr/share/doc/parhistos/%s\n' docs/*.md docs/*.png $(find examples -type f))
} | sort >"$work/want.txt"
cmp -s "$work/files.txt" "$work/want.txt" ||
  ph_fail "the package holds $(tr '\n' ' ' <"$work/files.txt"), expected $(tr '\n' ' ' <"$work/want.txt")"
awk '$2 != "root/root" { bad = 1 } END { exit bad }' "$work/contents.txt" ||
  ph_fail "files not owned by root: $(awk '$2 != "root/root"' "$work/contents.txt")"
for program in "$@"; do
  grep -qE "^-rwxr-xr-x .* \./usr/bin/$program$" "$work/contents.txt" ||
    ph_fail "/usr/bin/$program is not a program for everyone (mode 755)"
done

root=$work/root
dpkg -x "$deb" "$root"
for program in "$@"; do
  ph_check_version "$root/usr/bin/$program" "$program" "$version"
done
ph_same_run "$reference" "$root/usr/bin/parhistos50" "$root/usr/share/doc/parhistos/examples/run1" "$work/run"

doc=$root/usr/share/doc/parhistos
ph_check_copyright "$doc/copyright" "$source_dir/LICENSE"
gzip -t "$doc/changelog.gz" 2>/dev/null || ph_fail "changelog.gz is not gzipped"
ph_check_manpages "$root/usr/share/man/man1" "$@"

# lintian, Debian's package checker: no error. Its warnings and notes are
# shown (docs/development.md says why each one stays).
lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt" >&2; ph_fail "lintian finds errors in ${deb##*/}"; }
grep -E '^[WI]: ' "$work/lintian.txt" || true
echo "ok: ${deb##*/} ($(stat -c %s "$deb") bytes; Depends: $depends) installs $* into /usr/bin"
