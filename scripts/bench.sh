#!/usr/bin/env bash
# Builds a Release build with the benchmark tool and runs it: the time of a
# parhistos50 run against the floors of reading the sample file twelve times
# and once, with the processor it ran on; and the time of the 32-bit x86
# Linux build's run against it, where the kernel runs 32-bit programs natively.
# It runs once on each processor in turn, pinned there (taskset) with every
# side of each ratio, and prints the ratios of each: processors of one
# machine may differ (a virtual machine's more than most). With each run it
# measures parhistos-report on the same run: its processor time and peak
# memory against parhistos50's and its page's size; then, where Chromium is
# installed, headless Chromium's time to a screenshot of the page against an
# empty one.
# Usage: scripts/bench.sh [REPS]   (build folders: $BENCH_BUILD, default build-bench,
#                                    and $BENCH_BUILD32, default build-bench-m32;
#                                    work folder: $BENCH_WORK, default /tmp/parhistos-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
build32=${BENCH_BUILD32:-$root/build-bench-m32}
work=${BENCH_WORK:-/tmp/parhistos-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPARHISTOS_TESTS=OFF -DPARHISTOS_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target parhistos50 parhistos-report genrun phbench >/dev/null
# The 32-bit build needs g++-multilib (scripts/install-deps.sh bench); without
# it the benchmark goes on without the 32-bit run.
program32=()
if cmake -S "$root" -B "$build32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-i386.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DPARHISTOS_TESTS=OFF >/dev/null 2>&1 &&
  cmake --build "$build32" -j2 --target parhistos50 >/dev/null 2>&1; then
  program32=("$build32/parhistos50")
else
  echo "bench: the 32-bit build failed (is g++-multilib installed?): its run is left out" >&2
fi
mkdir -p "$work"
for cpu in $(seq 0 $(($(nproc) - 1))); do
  echo "== CPU $cpu (the run, the floors and the 32-bit run all pinned to it)"
  taskset -c "$cpu" "$build/bench/phbench" --report "$build/parhistos-report" "$build/parhistos50" \
    "$build/tests/tools/genrun" "$work" \
    "${1:-5}" "${program32[@]}"
done
# Chromium's time to a screenshot of the page against an empty page's.
command -v chromium >/dev/null || { echo "report: chromium missing, its time not measured"; exit 0; }
source "$root/scripts/bench-browser.sh"
read -r f e < <(shot_medians "$work/run/ParHistos.html" "${1:-5}" "$root")
awk -v e="$e" -v f="$f" 'BEGIN { printf "Chromium to a screenshot (median): page %.2f s, empty page %.2f s: %.2f s more (target at most 1 s)\n", f / 1000, e / 1000, (f - e) / 1000 }'
