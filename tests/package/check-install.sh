#!/usr/bin/env bash
# Installs a build into a temporary prefix with `cmake --install` and checks
# what a user gets: exactly the programs in PREFIX/bin, the README, the
# documents of docs/ and the examples in PREFIX/share/doc/parhistos, a
# manual page for every program in PREFIX/share/man/man1, every program's
# --version, and the installed parhistos50 writing the same files as the
# build's on the example run.
#
# Usage: check-install.sh BUILD PARHISTOS50 SOURCE VERSION PROGRAM...
#   BUILD        the build folder; PARHISTOS50 its program, the reference
#   SOURCE       the source folder (examples); VERSION the project's
#   PROGRAM...   the names of the programs that must be installed
# Prints what is wrong and exits 1 when a check fails.
set -euo pipefail
source "$(dirname "$0")/common.sh"

build=$1 reference=$2 source_dir=$3 version=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; ph_fail "cmake --install $build failed"; }

(cd "$prefix/bin" && ls -A | sort) >"$work/bin.txt"
printf '%s\n' "$@" | sort >"$work/want.txt"
cmp -s "$work/bin.txt" "$work/want.txt" ||
  ph_fail "$prefix/bin holds '$(tr '\n' ' ' <"$work/bin.txt")', expected '$(tr '\n' ' ' <"$work/want.txt")'"
for program in "$@"; do
  [[ -x $prefix/bin/$program ]] || ph_fail "$prefix/bin/$program is not executable"
  ph_check_version "$prefix/bin/$program" "$program" "$version"
done

doc=$prefix/share/doc/parhistos
cmp -s "$doc/README.md" "$source_dir/README.md" || ph_fail "$doc/README.md is not the README"
for file in "$source_dir"/docs/*.md; do
  cmp -s "$doc/docs/${file##*/}" "$file" || ph_fail "$doc/docs/${file##*/} is not docs/${file##*/}"
done
ph_check_manpages "$prefix/share/man/man1" "$@"
for file in $(cd "$source_dir" && find examples -type f); do
  cmp -s "$doc/$file" "$source_dir/$file" || ph_fail "$doc/$file is not the source's $file"
done

ph_same_run "$reference" "$prefix/bin/parhistos50" "$doc/examples/run1" "$work/run"
echo "ok: installed $* into a prefix; parhistos50 from it writes the build's bytes"
