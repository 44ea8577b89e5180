#!/usr/bin/env bash
# scripts/run.sh run twice on its example, as the README tells a new user:
# the second run refreshes only its own copies of the example's Init.d and
# 1.Par in build-run/example/run1 and keeps what else is there (the report's
# page and numbers that the README has the user make in between, any other
# file). A changed copy is put back, a link there is replaced, not written
# through. Both runs print the same console text and write the same plot file.
#
# The script runs from a copy of the repository's top (scripts/run.sh,
# examples/run1) with PARHISTOS50 in place as build-run/parhistos50 and
# cmake, make and c++ as stand-ins on PATH that do nothing: nothing is built,
# nothing installed.
#
# Usage: check_run_script.sh SOURCE PARHISTOS50
# Prints what is wrong and exits 1 when a check fails.
set -euo pipefail
source_dir=$1
program=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

top=$work/top
mkdir -p "$top/scripts" "$top/examples" "$top/build-run" "$work/bin"
cp "$source_dir/scripts/run.sh" "$top/scripts/"
cp -r "$source_dir/examples/run1" "$top/examples/"
cp "$program" "$top/build-run/parhistos50"
for tool in cmake make c++; do
  printf '#!/bin/sh\nexit 0\n' >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
export PATH=$work/bin:$PATH
example=$top/build-run/example/run1

run_script() {  # run_script OUT: runs scripts/run.sh </dev/null, its output into OUT
  (cd "$top" && scripts/run.sh </dev/null >"$1" 2>"$work/err.txt") ||
    fail "scripts/run.sh: exit status $?: $(cat "$work/err.txt")"
}

run_script "$work/first.txt"
[[ -f $example/ParHistos.d ]] || fail "the first run wrote no $example/ParHistos.d"
cp "$example/ParHistos.d" "$work/first.d"

# What the user made in the folder since, and the copies changed.
for file in ParHistos.html ParHistos.json notes.txt; do
  echo "the user's $file" >"$example/$file"
done
echo "1" >>"$example/1.Par"
echo "the user's own data" >"$work/outside.txt"
rm "$example/Init.d"
ln -s "$work/outside.txt" "$example/Init.d"

run_script "$work/second.txt"
cmp -s "$work/first.txt" "$work/second.txt" ||
  fail "the second run printed otherwise: $(diff "$work/first.txt" "$work/second.txt")"
cmp -s "$work/first.d" "$example/ParHistos.d" || fail "the second run wrote another ParHistos.d"
for file in ParHistos.html ParHistos.json notes.txt; do
  [[ $(cat "$example/$file" 2>/dev/null) == "the user's $file" ]] || fail "the second run lost $file"
done
for file in Init.d 1.Par; do
  [[ ! -L $example/$file ]] || fail "$file is still a link"
  cmp -s "$source_dir/examples/run1/$file" "$example/$file" || fail "$file is not the example's again"
done
[[ $(cat "$work/outside.txt") == "the user's own data" ]] || fail "the link at Init.d was written through"
echo "ok: scripts/run.sh run again refreshes its copies and keeps the user's files"
