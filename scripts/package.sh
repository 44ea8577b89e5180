#!/usr/bin/env bash
# Builds the two packages a user downloads, with CPack, and prints where they
# are:
#   parhistos_<version>_<arch>.deb   the Linux build (build-package/linux)
#   parhistos-<version>-win32.zip    the 32-bit Windows build (build-package/win32)
# both in build-package/ (or $PACKAGE_DIR). Release builds of the programs
# alone (no tests), stripped.
#
# Needs cmake, g++, make, the mingw-w64 i686 compiler, dpkg-dev and lintian;
# where one is missing it installs them (`scripts/install-deps.sh package`, as root).
# With them present it needs no root.
# Usage: scripts/package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${PACKAGE_DIR:-$root/build-package}
jobs=$(nproc)

"$root/scripts/install-deps.sh" package

# Runs a command with its output in LOG, shown only when it fails.
logged() {  # logged LOG COMMAND...
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { cat "$log" >&2; echo "package.sh: $* failed" >&2; exit 1; }
}

package() {  # package NAME GENERATOR [CMAKE ARGS...]: configure, build, cpack
  local generator=$2 build=$out/$1
  shift 2
  mkdir -p "$build"
  logged "$build/configure.log" cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DPARHISTOS_TESTS=OFF "$@"
  logged "$build/build.log" cmake --build "$build" -j"$jobs" --target deliverables
  logged "$build/cpack.log" cpack -G "$generator" --config "$build/CPackConfig.cmake" -B "$out"
}

package linux DEB
package win32 ZIP -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
rm -rf "$out/_CPack_Packages"

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$out/linux/CPackConfig.cmake")
deb=$out/parhistos_${version}_$(dpkg --print-architecture).deb
zip=$out/parhistos-$version-win32.zip
for file in "$deb" "$zip"; do
  [[ -f $file ]] || { echo "package.sh: $file was not made" >&2; exit 1; }
done
# Debian's package checker: an error stops the release; its warnings are shown.
lintian --fail-on error "$deb" || { echo "package.sh: lintian finds errors in $deb" >&2; exit 1; }
for file in "$deb" "$zip"; do
  echo "$file ($(stat -c %s "$file") bytes)"
done
