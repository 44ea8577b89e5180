#!/usr/bin/env bash
# The Windows deliverables as shipped: builds the PE32 programs
# parhistos50.exe, parhistos40.exe and parhistos-report.exe
# (build/cross/win32), runs them under 32-bit wine and compares each run with
# the Linux program's: parhistos50.exe and parhistos40.exe on every case of
# tests/cross/cases.sh (exit status and ReadyFileFlag.d, and, after removing
# CR, ParHistos.d, standard output and standard error, every line of which
# must end in CR LF); parhistos-report.exe on the example run (exit status,
# and, after removing CR, the page ParHistos.html, which is written in text
# mode, standard output and standard error), in a folder named in Japanese,
# which the page must show; parhistos-report.exe on where a comparison may
# be written, every case of tests/cross/report-cases.sh. Windows names:
# parhistos50.exe on a folder named in each script of tests/cross/cases.sh,
# compared as the cases are; "/?" on each program
# prints its help text, as "-h" does on Linux. The token table
# (tests/tools/tokentable.cpp) through the 32-bit Windows scanner: every
# token its correctly rounded double. The bin index in doubles against the
# exact one (tests/tools/binroute.cpp) on 3 million seeded values: every
# value that doubles decide in the exact route's bin.
#
# The machine is prepared first by scripts/setup-wine32.sh (i386 packages,
# wine32; qemu-i386-static, version 8 or later, in binfmt_misc where the
# kernel cannot run 32-bit programs), so this needs root. Where qemu runs
# 32-bit programs, wine runs with what qemu needs for it (ph_wine_env,
# tests/cross/cases.sh). Every start of a Windows program costs wine's own
# start-up, about a second: the prefix (build/cross/wine32prefix) is made
# once and kept; one PE32 program (wine's hostname.exe) must run before the cases,
# which then run, a few at a time, under one persistent wineserver.
#
# Usage: scripts/test-wine32.sh   (scripts/test.sh runs it with PARHISTOS_WINE32=1)
# Ends with "wine32 stage: N passed, M failed"; exit status 1 if any failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
build=build
wine=/usr/lib/wine/wine
prefix=$root/$build/cross/wine32prefix
run_limit=300  # seconds for one program run; under qemu one takes a few seconds
# Runs at once: they start as others end, so that none waits for a processor
# past the run limit on a loaded machine.
max_runs=$((2 * jobs))
throttle() {
  while (($(jobs -rp | wc -l) >= max_runs)); do sleep 1; done
}

scripts/install-deps.sh build test cross
scripts/setup-wine32.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPARHISTOS_CROSS=ON
cmake --build "$build" -j"$jobs" --target cross_win32 parhistos50_quick parhistos40_quick genrun \
  parhistos-report tokentable

ph_fail() {
  echo "FAIL [wine32 $case]: $*" >&2
  exit 1
}
source tests/cross/cases.sh
source tests/cross/report-cases.sh

start=$SECONDS
if [[ ! -f $prefix/system.reg ]]; then
  echo "wine32: creating the prefix $prefix (about 15 s; under qemu about a minute)"
  tests/cross/wine-prefix.sh "$wine" "$prefix"
  echo "wine32: prefix made in $((SECONDS - start)) s"
fi

export WINEPREFIX=$prefix
# One persistent wineserver for every run, stopped at the end.
tests/cross/wine-server.sh start "$prefix" "$(dirname "$wine")/wineserver"
trap 'tests/cross/wine-server.sh stop "$prefix" "$(dirname "$wine")/wineserver"' EXIT

# Once, before the cases: 32-bit wine must run a PE32 program at all, here
# wine's own hostname.exe. Where it cannot, every case would fail alike.
check=$root/$build/cross/tests/wine32-check
rm -rf "$check" && mkdir -p "$check"
checked=$SECONDS
pe32='C:\windows\system32\hostname.exe'  # a 32-bit prefix; a 64-bit one keeps it in syswow64
[[ -f $prefix/drive_c/windows/syswow64/hostname.exe ]] && pe32='C:\windows\syswow64\hostname.exe'
if ! timeout -k 10 "$run_limit" env "${ph_wine_env[@]}" WINEDEBUG=fixme-all "$wine" "$pe32" \
  </dev/null >"$check/out.txt" 2>"$check/err.txt" ||
  [[ ! -s $check/out.txt ]]; then
  grep -E 'err:|^wine:' "$check/err.txt" | head -5 >&2 || true
  how="the kernel runs 32-bit programs itself"
  if [[ " ${ph_wine_env[*]} " == *" QEMU_RESERVED_VA="* ]]; then
    how="qemu-i386-static runs 32-bit programs here, with QEMU_RESERVED_VA=0xf7000000"
  fi
  echo "FAIL: 32-bit wine cannot run a PE32 program ($pe32 in $prefix; $how): no case of the wine32 stage can run" >&2
  exit 1
fi
echo "wine32: a PE32 program runs ($((SECONDS - checked)) s)"

work_of() { echo "$root/$build/cross/tests/wine32-$1"; }
pids=()
# Starts CASE in WORK: the Linux program NATIVE and the shipped EXE, at once.
start_case() {  # start_case CASE WORK NATIVE EXE
  ph_make_case "$1" "$2" "$build/tests/tools/genrun"
  throttle
  ph_run "$2/native" "$3" &
  pids+=($!)
  throttle
  ph_run "$2/cross" timeout -k 10 "$run_limit" env "${ph_wine_env[@]}" "$wine" "$4" &
  pids+=($!)
}
for case in "${ph_cases[@]}"; do
  bins=$(ph_case_bins "$case")
  start_case "$case" "$(work_of "$case")" "$root/$build/parhistos${bins}_quick" \
    "$root/$build/cross/win32/parhistos$bins.exe"
done
for id in "${ph_name_ids[@]}"; do
  ph_data=$(ph_name_of "$id")
  start_case worked "$(work_of "name-$id")" "$root/$build/parhistos50_quick" \
    "$root/$build/cross/win32/parhistos50.exe"
done

# The report on the example run, in a folder named in Japanese: both
# programs read the same files (copied with their times, which the page
# shows), made by the Linux program.
ph_data=$(ph_name_of japanese)
report_work=$root/$build/cross/tests/wine32-report
rm -rf "$report_work"
mkdir -p "$report_work/native" "$report_work/cross"
cp -r examples/run1 "$report_work/native/$ph_data"
(cd "$report_work/native" && "$root/$build/parhistos50_quick" "$ph_data" </dev/null >/dev/null)
cp -rp "$report_work/native/$ph_data" "$report_work/cross/"
throttle
ph_run "$report_work/native" "$root/$build/parhistos-report" &
pids+=($!)
throttle
ph_run "$report_work/cross" timeout -k 10 "$run_limit" env "${ph_wine_env[@]}" "$wine" \
  "$root/$build/cross/win32/parhistos-report.exe" &
pids+=($!)
ph_data=run

# Where the report may write a comparison: every case of
# tests/cross/report-cases.sh, each in a tree of its own.
report_exe=$root/$build/cross/win32/parhistos-report.exe
mapfile -t report_ids < <(ph_report_ids)
for id in "${report_ids[@]}"; do
  case=report-$id
  ph_report_make "$(work_of "$case")"
  throttle
  ph_report_run "$id" "$(work_of "$case")" timeout -k 10 "$run_limit" env "${ph_wine_env[@]}" "$wine" \
    "$report_exe" &
  pids+=($!)
done

# "/?" on each program, beside the Linux program's "-h".
programs=(parhistos50 parhistos40 parhistos-report)
native_of() {  # native_of PROGRAM: the Linux build of PROGRAM
  case $1 in
    parhistos-report) echo "$root/$build/parhistos-report" ;;
    *) echo "$root/$build/${1}_quick" ;;
  esac
}
for program in "${programs[@]}"; do
  work=$(work_of "help-$program")
  rm -rf "$work"
  mkdir -p "$work"
  "$(native_of "$program")" -h >"$work/native.txt"
  throttle
  (cd "$work" && status=0 && { timeout -k 10 "$run_limit" env "${ph_wine_env[@]}" "$wine" \
    "$root/$build/cross/win32/$program.exe" '/?' </dev/null >out.txt 2>err.txt || status=$?; } &&
    echo "$status" >status.txt) &
  pids+=($!)
done

# The token table (tests/tools/tokentable.cpp), made here by the Linux tool,
# through the 32-bit Windows scanner.
table=$root/$build/cross/tests/wine32-tokentable
"$root/$build/tokentable" make "$table" >/dev/null
throttle
(cd "$table" && status=0 && { timeout -k 10 "$run_limit" env "${ph_wine_env[@]}" "$wine" \
  "$root/$build/cross/win32/tokentable.exe" check . </dev/null >out.txt 2>err.txt ||
  status=$?; } && echo "$status" >status.txt) &
pids+=($!)

# The bin index in doubles against the exact one, on the 32-bit Windows build.
route=$root/$build/cross/tests/wine32-binroute
mkdir -p "$route"
throttle
(cd "$route" && status=0 && { timeout -k 10 "$run_limit" env "${ph_wine_env[@]}" "$wine" \
  "$root/$build/cross/win32/binroute.exe" 3000000 </dev/null >out.txt 2>err.txt ||
  status=$?; } && echo "$status" >status.txt) &
pids+=($!)

runs=$SECONDS
wait "${pids[@]}"
echo "wine32: ${#pids[@]} runs in $((SECONDS - runs)) s"

passed=0 failed=0
# Runs the check COMMAND... in a subshell (ph_fail ends it) and counts it;
# says "ok" with TEXT where it passes.
tally() {  # tally TEXT COMMAND...
  local text=$1
  shift
  if ("$@"); then
    echo "ok [wine32 $case]: $text"
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
}
# A case of tests/cross/cases.sh run in WORK: ended in time, and as on Linux.
case_compare() {  # case_compare CASE WORK
  [[ $(cat "$2/cross/status.txt") != 124 ]] || ph_fail "no end within $run_limit s"
  ph_compare "$1" "$2" crlf
}
for case in "${ph_cases[@]}"; do
  tally "parhistos$(ph_case_bins "$case").exe agrees with the Linux program" \
    case_compare "$case" "$(work_of "$case")"
done
for id in "${ph_name_ids[@]}"; do
  ph_data=$(ph_name_of "$id")
  case=name-$id
  tally "parhistos50.exe on '$ph_data' agrees with the Linux program" case_compare worked "$(work_of "$case")"
done
ph_data=run

help_compare() {  # help_compare PROGRAM
  local work
  work=$(work_of "help-$1")
  [[ $(cat "$work/status.txt") == 0 ]] || ph_fail "exit status $(cat "$work/status.txt")"
  [[ ! -s $work/err.txt ]] || ph_fail "standard error: $(cat "$work/err.txt")"
  ph_crlf_to_lf "standard out" "$work/out.txt" "$work/out-lf.txt"
  ph_same "the help text" "$work/native.txt" "$work/out-lf.txt"
}
for program in "${programs[@]}"; do
  case=help-$program
  tally "$program.exe /? prints the help text" help_compare "$program"
done

# Every token read as its correctly rounded double; the table (about 160 MB)
# is removed once it has passed.
table_compare() {
  [[ $(cat "$table/status.txt") == 0 ]] ||
    { tail -12 "$table/out.txt" "$table/err.txt" >&2; ph_fail "exit status $(cat "$table/status.txt")"; }
  rm -f "$table/tokens.txt" "$table/tokens.bits"
}
case=tokentable
tally "tokentable.exe reads the token table as glibc's strtod: $(tail -n 1 "$table/out.txt" 2>/dev/null)" \
  table_compare

# Every value that doubles decide in HistoBin's bin.
route_compare() {
  [[ $(cat "$route/status.txt") == 0 ]] ||
    { tail -12 "$route/out.txt" "$route/err.txt" >&2; ph_fail "exit status $(cat "$route/status.txt")"; }
}
case=binroute
tally "binroute.exe gives the exact route's bin wherever doubles decide: $(tail -n 1 "$route/out.txt" 2>/dev/null)" \
  route_compare

# The report's page, standard output and error: the same after removing CR;
# the page shows the folder's name.
report_compare() {
  local n=$report_work/native c=$report_work/cross norm=$report_work/norm stream
  mkdir -p "$norm"
  [[ $(cat "$c/status.txt") != 124 ]] || ph_fail "no end within $run_limit s"
  ph_same "exit status" "$n/status.txt" "$c/status.txt"
  [[ $(cat "$n/status.txt") == 0 ]] || ph_fail "the Linux report failed: $(cat "$n/err.txt")"
  for stream in out err; do
    ph_crlf_to_lf "standard $stream" "$c/$stream.txt" "$norm/$stream.txt"
    ph_same "standard $stream" "$n/$stream.txt" "$norm/$stream.txt"
  done
  local page=$ph_data/ParHistos.html
  grep -q $'\r' "$n/$page" && ph_fail "the Linux page holds CR"
  ph_crlf_to_lf "ParHistos.html" "$c/$page" "$norm/ParHistos.html"
  ph_same "ParHistos.html" "$n/$page" "$norm/ParHistos.html"
  grep -qF ">$ph_data<" "$norm/ParHistos.html" || ph_fail "the page does not show '$ph_data'"
}
case=report
ph_data=$(ph_name_of japanese)
tally "parhistos-report.exe writes the Linux program's page on '$ph_data' (after removing CR)" report_compare

# Each case of the report's table: ended in time, then as the table says.
report_check() {  # report_check ID
  local work
  work=$(work_of "report-$1")
  [[ $(cat "$work/status.txt") != 124 ]] || ph_fail "no end within $run_limit s"
  ph_report_check "$1" "$work"
}
for id in "${report_ids[@]}"; do
  case=report-$id
  ph_report_case "$id" "$(work_of "$case")/tree"
  tally "parhistos-report.exe ${rc_args[*]} (in $rc_cwd): status $rc_status, as it should" report_check "$id"
done
echo "wine32 stage: $passed passed, $failed failed ($((SECONDS - start)) s)"
((failed == 0))
