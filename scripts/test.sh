#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
# Usage: scripts/test.sh   (as root on a fresh Debian machine; no input needed)
#        PARHISTOS_WINE32=1 scripts/test.sh   also runs the Windows deliverables
#        under 32-bit wine (scripts/test-wine32.sh; CI always does)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-deps.sh build test cross fuzz
# The cross builds and their checks (tests/cross) are on here, off in a plain build.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPARHISTOS_CROSS=ON
cmake --build build -j"$jobs"
log=build/test-stages.log
# First the unit, end-to-end and golden tests, which stop at the first
# failure within a minute or two; then the rest: the report's browser and
# reference checks, the packages, the cross builds' checks.
ctest --test-dir build --output-on-failure -j"$jobs" -L fast --stop-on-failure </dev/null | tee "$log"
ctest --test-dir build --output-on-failure -j"$jobs" -LE fast </dev/null | tee -a "$log"
# The suite again under AddressSanitizer and UBSan, then the fuzz targets.
scripts/test-sanitizers.sh | tee -a "$log"
scripts/test-fuzz.sh | tee -a "$log"
# The PE32 deliverables under 32-bit wine: only when asked, as its set-up adds
# a package architecture and may change the machine's binfmt table.
if [[ ${PARHISTOS_WINE32:-0} == 1 ]]; then
  scripts/test-wine32.sh | tee -a "$log"
else
  echo "wine32 stage skipped (PARHISTOS_WINE32=1 scripts/test.sh runs it)"
fi

# One closing line for every stage together: each ctest run's count (they
# all passed, or set -e would have stopped us), one per fuzz target and the
# wine32 stage's cases.
awk '/tests failed out of/ { n += $NF } /^fuzz_.*no finding$/ { n += 1 }
     /^wine32 stage: [0-9]+ passed, 0 failed/ { n += $3 }
     END { printf "all stages: %d passed, 0 failed\n", n }' "$log"
