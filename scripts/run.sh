#!/usr/bin/env bash
# Builds the two programs (no tests) and runs parhistos50 on a data folder.
# Usage: scripts/run.sh [DATAFOLDER]
# Without a folder it runs the example run shipped in examples/run1, on a
# copy in build-run/example (so the repository stays clean), and leaves the
# plot file in build-run/example/run1/ParHistos.d. Each time it refreshes
# only its copies of the example's files; whatever else is in that folder
# (the report's page, say) stays. Standard input is passed on: at the
# prompt, press a key (or give input from /dev/null).
#
# Linux (x86-64, ARM64) and macOS (Apple's clang with CMake; on Apple
# Silicon and Intel alike): the same commands everywhere.
#
# Needs cmake, a C++ compiler, make and the header-only fast_float (Debian's
# libfast-float-dev; on macOS Homebrew's fast_float). Where one is missing on
# Linux it installs them (`scripts/install-deps.sh build`, as root); with
# them present it needs no root. The build folder build-run is its own, apart from the test builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-run

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v c++ >/dev/null || command -v g++ >/dev/null || missing+=("a C++ compiler")
command -v make >/dev/null || missing+=(make)
# Where CMakeLists.txt looks for fast_float's header.
fast_float=no
for dir in /usr/include /usr/local/include /opt/homebrew/include; do
  [[ -f $dir/fast_float/fast_float.h ]] && fast_float=yes
done
[[ $fast_float == yes ]] || missing+=(fast_float)
if ((${#missing[@]})); then
  if [[ $(uname -s) == Darwin ]]; then
    list=$(printf '%s, ' "${missing[@]}")
    echo "run.sh: missing ${list%, }; install Apple's command line tools (xcode-select --install), CMake and fast_float (brew install fast_float)" >&2
    exit 1
  fi
  if (($(id -u) != 0)); then
    list=$(printf '%s, ' "${missing[@]}")
    echo "run.sh: missing ${list%, }; install them as root: scripts/install-deps.sh build" >&2
    exit 1
  fi
  "$root/scripts/install-deps.sh" build >/dev/null
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPARHISTOS_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)" --target parhistos50 parhistos40 >/dev/null
if (($# == 0)); then
  mkdir -p "$build/example/run1"
  for file in Init.d 1.Par; do  # a link or a read-only file there is replaced, not written through
    rm -f "$build/example/run1/$file"
    cp "$root/examples/run1/$file" "$build/example/run1/$file"
  done
  cd "$build/example"
  exec "$build/parhistos50" run1
fi
exec "$build/parhistos50" "$1"
