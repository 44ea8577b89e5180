# Sourced by the benchmark scripts: medians, and headless Chromium's time to
# a screenshot of a page against an empty page's.

# The median of the numbers on standard input, one per line.
median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# shot_medians PAGE REPS ROOT: prints "PAGE_MS EMPTY_MS", the medians of
# REPS screenshots (1280 x 1000, as a screen shows it) of PAGE and of an
# empty page beside it, taken alternately.
shot_medians() {
  local page=$1 reps=$2 root=$3 dir empty=() full=() r p start
  dir=$(dirname "$page")
  printf '<!DOCTYPE html>\n<html><body></body></html>\n' >"$dir/empty.html"
  for ((r = 1; r <= reps; ++r)); do
    for p in "$dir/empty.html" "$page"; do
      start=$(date +%s%N)
      bash "$root/tests/report/shoot.sh" "$p" "$dir/shot.png" 1280,1000
      if [[ $p == "$page" ]]; then full+=($(( ($(date +%s%N) - start) / 1000000 )))
      else empty+=($(( ($(date +%s%N) - start) / 1000000 ))); fi
    done
  done
  echo "$(printf '%s\n' "${full[@]}" | median) $(printf '%s\n' "${empty[@]}" | median)"
}
