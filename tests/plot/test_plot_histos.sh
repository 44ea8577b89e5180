#!/usr/bin/env bash
# End-to-end tests of scripts/plot-histos. Runs the programs on the
# example run and on a four-sweep run in a temporary folder, draws their plot
# files and sweep counts and checks the pictures (PNG signature, pixel size
# from the IHDR chunk, enough coloured pixels to show the bars); then feeds
# tables of broken plot files, sample and init files and command lines and
# checks the one-line message, the exit status and that no picture or
# temporary file is left behind. The sweep counts and the token errors of
# the counts picture are compared with what the program itself reports.
# Usage: test_plot_histos.sh PARHISTOS50 PARHISTOS40 SOURCE_DIR
set -uo pipefail
export LC_ALL=C
ph50=$1 ph40=$2 root=$3
plot=$root/scripts/plot-histos

command -v gnuplot >/dev/null || { echo "gnuplot missing: run scripts/install-deps.sh test"; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/test-plot-histos.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export TMPDIR=$tmp/tmpdir   # the script's own scratch folder must end up empty
mkdir -p "$TMPDIR"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Prints "WIDTH HEIGHT" of a PNG, or nothing if the file has no PNG signature
# and IHDR chunk at the start.
png_size() {
  [[ $(od -An -tx1 -N16 "$1" | tr -d ' \n') == 89504e470d0a1a0a0000000d49484452 ]] || return 0
  od -An -tu1 -j16 -N8 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4, (($5 * 256 + $6) * 256 + $7) * 256 + $8 }'
}

# Succeeds when at least 1% of the pixels are clearly coloured (the filled
# histograms; titles, tics and frames are grey) and there are 16 colours or
# more. gnuplot itself decodes the PNG into one "x y r g b a" line per pixel.
not_blank() {
  gnuplot -e "set table '/dev/stdout'; plot '$1' binary filetype=png with rgbalpha" 2>/dev/null |
    awk '$7 == "i" { n++; hi = lo = $3
                     if ($4 > hi) hi = $4; if ($4 < lo) lo = $4
                     if ($5 > hi) hi = $5; if ($5 < lo) lo = $5
                     if (hi - lo > 30) coloured++; seen[$3 " " $4 " " $5] = 1 }
         END { for (c in seen) colours++
               printf "%d pixels, %d coloured, %d colours\n", n, coloured, colours
               exit !(n > 0 && coloured * 100 >= n && colours >= 16) }'
}

# Checks one picture: exists, PNG, 960 x (40 + 200 k), and (if asked) not blank.
check_png() {
  local f=$1 k=$2 deep=${3:-} size why
  [[ -f $f ]] || { fail "$f: not written"; return; }
  size=$(png_size "$f")
  [[ -n $size ]] || { fail "$f: not a PNG"; return; }
  [[ $size == "960 $((40 + 200 * k))" ]] || fail "$f: size $size, expected 960 $((40 + 200 * k))"
  if [[ -n $deep ]]; then why=$(not_blank "$f") || fail "$f: looks blank ($why)"; fi
}

# Checks the counts picture: exists, PNG, 960 x 480, not blank.
check_counts_png() {
  local size why
  [[ -f $1 ]] || { fail "$1: not written"; return; }
  size=$(png_size "$1")
  [[ $size == "960 480" ]] || fail "$1: size '$size', expected 960 480"
  why=$(not_blank "$1") || fail "$1: looks blank ($why)"
}

leftovers() { find "$1" "$TMPDIR" -mindepth 1 \( -name '*.png' -o -name '.ParHistos-*' -o -path "$TMPDIR/*" \) -print; }

# --- The pixel check must be able to fail: a blank picture of the same size ---
gnuplot -e "set terminal pngcairo size 960,240; set output '$tmp/blank.png'; unset border; unset tics; plot [0:1][0:1] NaN notitle"
[[ $(png_size "$tmp/blank.png") == "960 240" ]] || fail "blank.png: size check cannot read a gnuplot picture"
! not_blank "$tmp/blank.png" >/dev/null || fail "blank.png: passes the not-blank check"
rm -f "$tmp/blank.png"

# --- Real runs: the example run (k = 1 .. 5) and the four-sweep run (k = 1) ---
mkdir -p "$tmp/ex" "$tmp/four50/four" "$tmp/four40/four"
cp -r "$root/examples/run1" "$tmp/ex/"
sed 's/^5$/1/' "$root/examples/run1/Init.d" >"$tmp/four50/four/Init.d"   # the same fields, kmax 1
printf '4\n1 1.0 10.0 0.5\n1 1.1 20.0 0.6\n1 3.0 30.0 0.7\n1 5.0 50.0 0.9\n' >"$tmp/four50/four/1.Par"
cp "$tmp/four50/four/"* "$tmp/four40/four/"
(cd "$tmp/ex" && "$ph50" run1 </dev/null >/dev/null) &
(cd "$tmp/four50" && "$ph50" four </dev/null >/dev/null) &
(cd "$tmp/four40" && "$ph40" four </dev/null >/dev/null) &
wait
for p in ex/run1 four50/four four40/four; do
  [[ -s $tmp/$p/ParHistos.d ]] || { echo "FAIL: $p: the program wrote no plot file"; exit 1; }
done
[[ $(sed -n 3p "$tmp/four40/four/ParHistos.d") == 82 ]] || fail "four40: not a 40-bin plot file"

# One count alone, then all counts, from the data folder's parent.
cd "$tmp/ex"
out=$("$plot" run1 3) || fail "run1 3: exit status $?"
[[ $out == run1/ParHistos-k3.png && $(ls run1/*.png) == run1/ParHistos-k3.png ]] || fail "run1 3: wrote '$out' / $(ls run1/*.png)"
check_png run1/ParHistos-k3.png 3 deep
out=$("$plot" run1) || fail "run1: exit status $?"
[[ $out == "$(printf 'run1/ParHistos-k%d.png\n' 1 2 3 4 5)"$'\nrun1/ParHistos-counts.png' ]] || fail "run1: printed '$out'"
for k in 1 2 3 4 5; do check_png "run1/ParHistos-k$k.png" "$k"; done
check_counts_png run1/ParHistos-counts.png
[[ $(ls -A run1 | tr "\n" " ") == "1.Par Init.d ParHistos-counts.png ParHistos-k1.png ParHistos-k2.png ParHistos-k3.png ParHistos-k4.png ParHistos-k5.png ParHistos.d " && -z $(ls -A "$TMPDIR") ]] || fail "run1: stray files: $(ls -A run1 "$TMPDIR")"
rm run1/ParHistos-*.png
out=$("$plot" run1 counts) || fail "run1 counts: exit status $?"
[[ $out == run1/ParHistos-counts.png && $(ls run1/*.png) == run1/ParHistos-counts.png ]] || fail "run1 counts: wrote '$out' / $(ls run1/*.png)"
check_counts_png run1/ParHistos-counts.png

for d in four50 four40; do
  cd "$tmp/$d"
  "$plot" four >/dev/null || fail "$d: exit status $?"
  check_png four/ParHistos-k1.png 1 deep
done

# Files with Windows line ends draw the same pictures.
mkdir -p "$tmp/crlf"
for f in ParHistos.d Init.d 1.Par; do sed 's/$/\r/' "$tmp/four50/four/$f" >"$tmp/crlf/$f"; done
"$plot" "$tmp/crlf" >/dev/null || fail "crlf: exit status $?"
check_png "$tmp/crlf/ParHistos-k1.png" 1
check_counts_png "$tmp/crlf/ParHistos-counts.png"

# --- Broken plot files: one line on stderr naming the file, status 1, nothing left ---
# Each case: name | k argument | expected message (extended regex, after the
# file name) | command that writes $f from the good four-sweep file $good.
good=$tmp/four50/four/ParHistos.d    # 313 lines: "1", records j = 1, 2, 3 of 104 lines
cases=(
  "missing file||: no such file$|true"
  "empty file||: file is empty$|: >\"\$f\""
  "kmax not a number||:1: expected the largest component count, found 'x1'$|sed '1s/.*/x1/' \"\$good\" >\"\$f\""
  "wrong record header||:2: expected the record header of k=1 j=1, found ' 1  2'$|sed '2s/.*/ 1  2/' \"\$good\" >\"\$f\""
  "record k above kmax||:2: component count 2 outside 1 .. kmax = 1$|sed '2s/.*/ 2  1/' \"\$good\" >\"\$f\""
  "count not a number||:3: bad point count '10x' in record k=1 j=1|sed '3s/.*/10x/' \"\$good\" >\"\$f\""
  "odd count||:3: bad point count '101'|sed '3s/.*/101/' \"\$good\" >\"\$f\""
  "count differs||:107: point count 100 in record k=1 j=2 differs from 102|sed '107s/.*/100/' \"\$good\" >\"\$f\""
  "point line lost||:105: expected point 102 of 102 of record k=1 j=1 .*found ' 1  2'$|sed '50d' \"\$good\" >\"\$f\""
  "non-numeric height||:60: expected point 57 of 102 of record k=1 j=1|sed '60s/\t.*/\t abc/' \"\$good\" >\"\$f\""
  "nan point||:60: expected point 57|sed '60s/.*/nan\t nan/' \"\$good\" >\"\$f\""
  "ends inside a record||:200: file ends inside record k=1 j=2 after 93 of 102 points$|head -n 200 \"\$good\" >\"\$f\""
  "ends between records||:209: file ends after record k=1 j=2; records j=3 .. 3 of k=1 are missing$|head -n 209 \"\$good\" >\"\$f\""
  "junk after the last record||:314: expected a record header|{ cat \"\$good\"; echo junk; } >\"\$f\""
  "k not in the file|2|: no records for k=2 \\(the file has k = 1\\)$|cp \"\$good\" \"\$f\""
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r name karg want make <<<"$c"
  n=$((n + 1)); d=$tmp/bad$n; f=$d/ParHistos.d
  mkdir -p "$d"
  eval "$make"
  "$plot" "$d" ${karg:+"$karg"} >"$tmp/out" 2>"$tmp/err"; rc=$?
  msg=$(cat "$tmp/err")
  ((rc == 1)) || fail "$name: exit status $rc"
  [[ $(wc -l <"$tmp/err") == 1 ]] || fail "$name: stderr is not one line: $msg"
  [[ $msg =~ ^plot-histos:\ ${f//./\\.}$want ]] || fail "$name: message '$msg' does not match '$f$want'"
  [[ ! -s $tmp/out ]] || fail "$name: wrote to stdout: $(cat "$tmp/out")"
  [[ -z $(leftovers "$d") ]] || fail "$name: left $(leftovers "$d")"
done

# --- The counts picture against the program: the same sweeps, the same errors ---
# A gnuplot stand-in keeps the data the picture would be drawn from.
mkdir -p "$tmp/capturebin"
cat >"$tmp/capturebin/gnuplot" <<'EOS'
#!/bin/sh
out=$(sed -n "s/^set output '\(.*\)'$/\1/p" "$1")
data=$(sed -n "s/^plot '\([^']*\)'.*/\1/p" "$1")
cp "$data" "$CAPTURE" && echo png >"$out"
EOS
chmod +x "$tmp/capturebin/gnuplot"
fixed='0.5 1 2 3.0 4.0 5 1 2 3 4 5 6 7'   # the thirteen fixed fields of Init.d
long7=$(head -c 1048577 /dev/zero | tr '\0' 7)
# Each case: name | Init.d | 1.Par (both printf formats) | status of the
# program (0, or 1 with its error line). The script must count the same
# sweeps or report the same "file:line: message" after its own name.
ccases=(
  "layout: CR LF, VT, FF, tabs, records across lines|0 $fixed 3\r\n|4\r\n1\v1 2 3\f2 1\t2\n3 4 5 6\r\n3 1 2 3 4 5 6 7 8 9 2\n 1 2 3 4 5 6 0 -1 1 7 7 7 \n|0"
  "values at the edges|-4 $fixed 2|2\n1 1.7976931348623158e308 1e-400 -0\n1 .5 5. +1e+99\n000001 1e-99999 0e999 1\n-0\n+2 1 2 3 4 5 6\n|0"
  "counts outside 1..kmax, header of any value|3 1 2 3 $fixed 2 junk after kmax|-7\n5 $(printf '1 %.0s' {1..15})\n0\n-3\n1 1 2 3\n3 $(printf '3 %.0s' {1..9})\n13 $(printf '2 %.0s' {1..39})\n|0"
  "last record cut off|0 $fixed 2|3\n1 1 2 3\n2 1 2 3 4 5 6\n2 1 2\n|0"
  "no sweeps at all|0 $fixed 2||0"
  "record count with a point|0 $fixed 2|3\n1 1 2 3\n1.5 1 2 3\n|1"
  "overflow in a record read past|0 $fixed 1|3\n1 1 2 3\n2 1 2 3 4 5 1e309\n|1"
  "bad value on a line of values|0 $fixed 1|1\n1\n1 2 3\n1\n1 2e999 3\n|1"
  "nan value|0 $fixed 1|1\n1 nan 2 3\n|1"
  "two points|0 $fixed 1|1\n1 1 2 1.2.3\n|1"
  "two signs|0 $fixed 1|1\n1 1 +-1 2\n|1"
  "a point alone|0 $fixed 1|1\n1 1 . 2\n|1"
  "count beyond 32 bits|0 $fixed 1|1\n2147483648 1\n|1"
  "NUL byte in a value|0 $fixed 1|1\n1 1 2\0003 4\n|1"
  "header not a number|0 $fixed 1|x\n1 1 2 3\n|1"
  "token longer than the read buffer|0 $fixed 1|1\n1 1 2 $long7\n|1"
  "Init.d ends before kmax|0 0.5 1 2||1"
  "real at an integer field of Init.d|0 0.5 1 2.0 3.0 4.0 5 1 2 3 4 5 6 7 1|1 1 2 3|1"
  "kmax beyond 32 bits|0 $fixed 99999999999|1 1 2 3|1"
  "real among the n reals of Init.d|2 1 x $fixed 1|1 1 2 3|1"
)
n=0
for c in "${ccases[@]}"; do
  IFS='|' read -r name init par status <<<"$c"
  n=$((n + 1)); d=$tmp/counts$n
  mkdir -p "$d/d"
  printf -- "$init" >"$d/d/Init.d"
  printf -- "$par" >"$d/d/1.Par"
  (cd "$d" && "$ph50" d </dev/null >"$d/ph.out" 2>"$d/ph.err"); rc=$?
  ((rc == status)) || { fail "counts: $name: the program ends with $rc, not $status: $(head -c 300 "$d/ph.err")"; continue; }
  rm -f "$d/d/ParHistos.d" "$d/ReadyFileFlag.d"
  (cd "$d" && CAPTURE=$d/bars PATH=$tmp/capturebin:$PATH "$plot" d counts >"$d/out" 2>"$d/err"); rc=$?
  ((rc == status)) || fail "counts: $name: exit status $rc, expected $status: $(head -c 300 "$d/err")"
  [[ $(sed 's/^parhistos50: //' "$d/ph.err") == "$(sed 's/^plot-histos: //' "$d/err")" ]] ||
    fail "counts: $name: the script says '$(head -c 300 "$d/err")', the program '$(head -c 300 "$d/ph.err")'"
  if ((status == 0)); then
    want=$(sed -n 's/^at k=\([0-9]*\) components, numsweeps=\([1-9][0-9]*\)$/\1 \2/p' "$d/ph.out")
    [[ $(cat "$d/bars") == "$want" ]] || fail "counts: $name: bars '$(cat "$d/bars" | tr '\n' ,)', the program '$(tr '\n' , <<<"$want")'"
  else
    [[ $(wc -l <"$d/err") == 1 ]] || fail "counts: $name: stderr is not one line"
    [[ ! -s $d/out && -z $(leftovers "$d/d") ]] || fail "counts: $name: wrote $(cat "$d/out") $(leftovers "$d/d")"
  fi
done

# The example run, records with a triple on each line.
(cd "$tmp/ex" && "$ph50" run1 </dev/null >"$tmp/ex/ph.out" 2>/dev/null) || fail "example run: status $?"
(cd "$tmp/ex" && CAPTURE=$tmp/ex/bars PATH=$tmp/capturebin:$PATH "$plot" run1 counts >/dev/null) || fail "example counts: status $?"
[[ $(cat "$tmp/ex/bars") == "$(sed -n 's/^at k=\([0-9]*\) components, numsweeps=\([1-9][0-9]*\)$/\1 \2/p' "$tmp/ex/ph.out")" ]] ||
  fail "example counts: bars '$(tr '\n' , <"$tmp/ex/bars")'"

# A kmax below 1 draws nothing and, as in the program, never reads 1.Par.
mkdir -p "$tmp/kmax0"
printf "0 $fixed 0" >"$tmp/kmax0/Init.d"
printf 'not a sample file' >"$tmp/kmax0/1.Par"
"$plot" "$tmp/kmax0" counts >"$tmp/out" 2>"$tmp/err"; rc=$?
((rc == 0)) && [[ ! -s $tmp/out && $(cat "$tmp/err") == "plot-histos: $tmp/kmax0/Init.d: kmax = 0: no component count to draw" ]] ||
  fail "kmax 0: status $rc, '$(cat "$tmp/out" "$tmp/err")'"
[[ -z $(leftovers "$tmp/kmax0") ]] || fail "kmax 0: left $(leftovers "$tmp/kmax0")"

# A missing plot file or sample file: one line, status 1.
rm "$tmp/kmax0/1.Par"; printf "0 $fixed 2" >"$tmp/kmax0/Init.d"
"$plot" "$tmp/kmax0" >/dev/null 2>"$tmp/err"; rc=$?
((rc == 1)) && [[ $(cat "$tmp/err") == "plot-histos: $tmp/kmax0/ParHistos.d: no such file" ]] || fail "no plot file: status $rc, $(cat "$tmp/err")"
"$plot" "$tmp/kmax0" counts >/dev/null 2>"$tmp/err"; rc=$?
((rc == 1)) && [[ $(cat "$tmp/err") == "plot-histos: $tmp/kmax0/1.Par: no such file" ]] || fail "no sample file: status $rc, $(cat "$tmp/err")"

# --- gnuplot failing half-way: the temporary goes, an earlier picture stays ---
mkdir -p "$tmp/fakebin" "$tmp/gpfail"
printf '#!/bin/sh\nout=$(sed -n "s/^set output '\''\\(.*\\)'\''$/\\1/p" "$1")\necho half >"$out"\necho "fake gnuplot: out of memory" >&2\nexit 1\n' >"$tmp/fakebin/gnuplot"
chmod +x "$tmp/fakebin/gnuplot"
cp "$good" "$tmp/four50/four/Init.d" "$tmp/four50/four/1.Par" "$tmp/gpfail/"
echo earlier >"$tmp/gpfail/ParHistos-k1.png"
PATH=$tmp/fakebin:$PATH "$plot" "$tmp/gpfail" >/dev/null 2>"$tmp/err"; rc=$?
((rc == 1)) || fail "gnuplot fails: exit status $rc"
[[ $(cat "$tmp/err") =~ ^plot-histos:\ .*ParHistos-k1\.png:\ gnuplot\ failed:\ fake\ gnuplot:\ out\ of\ memory$ ]] || fail "gnuplot fails: message '$(cat "$tmp/err")'"
[[ $(cat "$tmp/gpfail/ParHistos-k1.png") == earlier ]] || fail "gnuplot fails: earlier picture replaced"
[[ -z $(ls -A "$tmp/gpfail" | grep -v -e '^ParHistos' -e '^Init.d$' -e '^1.Par$') && -z $(ls -A "$TMPDIR") ]] || fail "gnuplot fails: left $(ls -A "$tmp/gpfail" "$TMPDIR")"

# --- Bad command lines: usage on stderr, status 2 ---
for args in "" "run1 0" "run1 x" "run1 1 2" "''" "run1 count" "run1 counts 1"; do
  eval "set -- $args"
  "$plot" "$@" >/dev/null 2>"$tmp/err"; rc=$?
  ((rc == 2)) && grep -q '^usage: plot-histos DATAFOLDER \[k | counts\]' "$tmp/err" || fail "args [$args]: status $rc, $(cat "$tmp/err")"
done

((failures == 0)) && echo "all plot-histos checks passed"
exit $((failures > 0))
