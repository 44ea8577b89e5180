#!/usr/bin/env bash
# Installs the Debian packages of one or more purposes, only those missing.
# Usage: scripts/install-deps.sh PURPOSE...
#   build    cmake, a C++ compiler, make and fast_float (libfast-float-dev,
#            the header-only conversion of real tokens): enough to build the
#            programs (scripts/run.sh calls it, only when one is missing).
#            Every purpose below that builds the programs installs
#            libfast-float-dev too
#   test     the test suite: GoogleTest, tmux (the key-wait test), headless
#            Chromium, xmllint and python3 (the HTML report's tests and the
#            documents' links), python3-numpy (the report's summary numbers
#            checked by an independent computation), r-cran-posterior (the
#            report's effective sample sizes, Monte Carlo errors and R-hat
#            checked against R's posterior package; it brings R: on a fresh
#            Debian 12 with the rest of this purpose, 45 more packages, 60 MB
#            to download, 95 MB installed), file, dpkg-dev, man-db, groff-base and
#            lintian (the install and package checks: the .deb's files, its
#            manual pages rendered, Debian's package checker) (scripts/test.sh,
#            scripts/test-sanitizers.sh, scripts/test-wine32.sh)
#   cross    the Windows, 32-bit Linux, ARM64 Linux and clang builds and
#            their checks: mingw-w64, wine64, qemu-user-static, g++-multilib,
#            clang with the ARM64 libraries and linker
#            (libstdc++-12-dev-arm64-cross, binutils-aarch64-linux-gnu; not
#            g++-aarch64-linux-gnu, which cannot be installed beside
#            g++-multilib), file, unzip
#            (scripts/test.sh, scripts/test-wine32.sh)
#   bench    the benchmark with its 32-bit Linux build: cmake, g++, make,
#            g++-multilib (scripts/bench.sh)
#   fuzz     clang with libFuzzer and the sanitizers (scripts/test-fuzz.sh)
#   package  what scripts/package.sh needs beyond build: the 32-bit Windows
#            compiler, dpkg-dev (the .deb's dependencies, dpkg-shlibdeps) and
#            lintian (the .deb checked before it is shipped)
# Several purposes may be named: scripts/install-deps.sh build test cross.
# Does nothing, and needs no root, when every package is installed; otherwise
# runs apt-get update once and installs the missing ones (root needed).
# A wrong purpose or a failed apt-get ends with exit status 1.
set -euo pipefail

fail() {
  echo "install-deps: $*" >&2
  exit 1
}

packages_of() {  # packages_of PURPOSE: prints its packages, one a line
  case $1 in
    build) printf '%s\n' cmake g++ make libfast-float-dev ;;
    test) printf '%s\n' cmake g++ make libfast-float-dev libgtest-dev tmux chromium libxml2-utils python3 \
      python3-numpy r-cran-posterior file dpkg-dev man-db groff-base lintian ;;
    cross) printf '%s\n' g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 wine64 \
      qemu-user-static g++-multilib clang libstdc++-12-dev-arm64-cross binutils-aarch64-linux-gnu \
      file unzip libfast-float-dev ;;
    bench) printf '%s\n' cmake g++ make libfast-float-dev g++-multilib ;;
    fuzz) printf '%s\n' clang libclang-rt-14-dev libfast-float-dev ;;
    package) printf '%s\n' cmake g++ make libfast-float-dev g++-mingw-w64-i686-win32 dpkg-dev lintian ;;
    *) fail "unknown purpose '$1' (build, test, cross, bench, fuzz, package)" ;;
  esac
}

(($# > 0)) || fail "name at least one purpose: build, test, cross, bench, fuzz, package"
wanted=()
for purpose in "$@"; do
  list=$(packages_of "$purpose") || exit 1
  mapfile -t -O "${#wanted[@]}" wanted <<<"$list"
done

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  installed "$p" || missing+=("$p")
done
((${#missing[@]})) || exit 0

(($(id -u) == 0)) || fail "missing ${missing[*]}: installing needs root (sudo $0 $*)"
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q || fail "apt-get update failed"
apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null ||
  fail "apt-get install ${missing[*]} failed"
