#!/usr/bin/env bash
# The comparison of four chains against the four single reports: four runs
# of the benchmark shape (genrun 400000 12 with seeds 1 to 4), then REPS
# rounds, each pinned to one processor (taskset): the four single reports
# one after the other and the comparison of the four, alternately. Prints
# the medians of the processor times (user and system, of the four singles
# summed) and their ratio (target at most 1.2), the peak memory of the
# comparison against the largest single report's (target at most 1.5), the
# comparison page's size and, where Chromium is installed, its time to a
# screenshot (1280 x 1000) against an empty page's, alternately, medians.
# Usage: scripts/bench-chains.sh [REPS [CPU]]   (build: $BENCH_BUILD, default build-bench;
#                                                 work folder: $BENCH_WORK, default /tmp/parhistos-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
work=${BENCH_WORK:-/tmp/parhistos-bench}
reps=${1:-5} cpu=${2:-0}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPARHISTOS_TESTS=OFF -DPARHISTOS_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target parhistos-report genrun >/dev/null
report=$build/parhistos-report
mkdir -p "$work/chains"
cd "$work/chains"
for seed in 1 2 3 4; do
  [[ -s chain$seed/1.Par ]] || "$build/tests/tools/genrun" "chain$seed" 400000 12 "$seed"
done
# measure COMMAND...: "seconds kilobytes" of the command's processor time
# (user and system) and peak memory, from the system's accounting of it.
measure() {
  python3 -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
r = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.3f %d" % (r.ru_utime + r.ru_stime, r.ru_maxrss))' taskset -c "$cpu" "$@"
}
source "$root/scripts/bench-browser.sh"
singles=() chains=() singlemem=() chainmem=()
for ((r = 1; r <= reps; ++r)); do
  total=0 most=0
  for seed in 1 2 3 4; do
    read -r t m < <(measure "$report" "chain$seed")
    total=$(awk -v a="$total" -v b="$t" 'BEGIN { print a + b }')
    (( m > most )) && most=$m
  done
  singles+=("$total") singlemem+=("$most")
  read -r t m < <(measure "$report" chain1 chain2 chain3 chain4)
  chains+=("$t") chainmem+=("$m")
  echo "round $r: four single reports $total s (largest peak $((most / 1024)) MiB), the comparison $t s ($((m / 1024)) MiB)"
done
s=$(printf '%s\n' "${singles[@]}" | median) c=$(printf '%s\n' "${chains[@]}" | median)
sm=$(printf '%s\n' "${singlemem[@]}" | median) cm=$(printf '%s\n' "${chainmem[@]}" | median)
awk -v s="$s" -v c="$c" -v sm="$sm" -v cm="$cm" -v cpu="$cpu" 'BEGIN {
  printf "CPU %s, medians: four single reports %.2f s, the comparison %.2f s: ratio %.2f (target at most 1.2)\n", cpu, s, c, c / s
  printf "peak memory: the comparison %.1f MiB, a single report %.1f MiB: ratio %.2f (target at most 1.5)\n", cm / 1024, sm / 1024, cm / sm }'
echo "the comparison page: $(stat -c %s ParHistos-chains.html) bytes, its JSON $(stat -c %s ParHistos-chains.json) bytes"
command -v chromium >/dev/null || { echo "chromium missing, its time not measured"; exit 0; }
read -r f e < <(shot_medians "$PWD/ParHistos-chains.html" "$reps" "$root")
awk -v e="$e" -v f="$f" 'BEGIN { printf "Chromium to a screenshot (median): the comparison %.2f s, an empty page %.2f s: %.2f s more\n", f / 1000, e / 1000, (f - e) / 1000 }'
