# Where a Windows parhistos-report may write a comparison: the cases, with
# Windows spellings of paths, sourced by tests/cross/wine-report.sh (the
# 64-bit stand-in under wine64) and by scripts/test-wine32.sh (the 32-bit
# deliverable under 32-bit wine), so both run one table.
#
# Each case runs in a tree of its own, WORK/tree: the chains a and b, a
# directory symlink link -> a (wine shows it as a folder), the hard link
# hard.html to a/1.Par, a user's notes.html and mine.json, the report's own
# earlier ParHistos-chains.html (its mark in its head), a comparison of
# version 1.1 (old.html, before the marks) and an empty folder out. A
# refused case must end with status 2, nothing on standard output, its
# lines on standard error (the first holding the case's text, which names
# the path as given; a refused page's one line also says "-o PAGE") and the
# tree exactly as it was: every name, kind, link count, link target and
# file's bytes. An allowed one must end with status 0, name the page and
# its JSON on standard output, write both with the report's mark, and
# change nothing else. A folder is told by its identity (volume serial and
# file ID), so the cases that name a chain's folder otherwise than as given
# fail where that identity is wrong, and "ordinary" where it confuses two
# folders. Failures go through ph_fail, which the sourcing script defines
# (print the reason, exit 1); ph_write_init and ph_wine_env come from
# tests/cross/cases.sh, which must be sourced first.

# One case a line: id | working folder in the tree | arguments (ZABS
# stands for the tree as a Windows Z: path, SPACE for a space; Windows
# drops a name's trailing dots and spaces) | status | lines on standard
# error | for status 2, a part of the first error line; for status 0, the
# page as the report names it ("Comparison in file PAGE"). A refusal of the
# page is one line; one of a chain folder given twice adds the usage line.
ph_report_table() {
  cat <<'EOF'
runfile      | . | -o A\1.PAR a b               | 2 | 1 | A\1.PAR: is named as a run's file (1.Par)
runfileout   | . | -o out\parhistos.D a b       | 2 | 1 | out\parhistos.D: is named as a run's file (ParHistos.d)
runfiledots  | . | -o out\ParHistos.d.. a b     | 2 | 1 | out\ParHistos.d..: is named as a run's file (ParHistos.d)
runfilesp    | . | -o out\init.D.SPACE a b      | 2 | 1 | out\init.D. : is named as a run's file (Init.d)
link         | . | -o link\cmp.html a b         | 2 | 1 | link\cmp.html: the comparison would go into a chain's folder
dotdot       | . | -o .\a\..\a\cmp.html a b     | 2 | 1 | .\a\..\a\cmp.html: the comparison would go into a chain's folder
zabs         | . | -o ZABS\a\cmp.html a b       | 2 | 1 | ZABS\a\cmp.html: the comparison would go into a chain's folder
upcase       | . | -o A\cmp.html a b            | 2 | 1 | A\cmp.html: the comparison would go into a chain's folder
prefixed     | . | -o \\?\ZABS\a\cmp.html a b   | 2 | 1 | \\?\ZABS\a\cmp.html: the comparison would go into a chain's folder
inchain      | a | ..\a ..\b                    | 2 | 1 | ParHistos-chains.html: the comparison would go into a chain's folder
inchainzabs  | a | ZABS\a ZABS\b                | 2 | 1 | ParHistos-chains.html: the comparison would go into a chain's folder
inchaindrive | a | -o Z:cmp.html ..\a ..\b      | 2 | 1 | Z:cmp.html: the comparison would go into a chain's folder
userfile     | . | -o notes.html a b            | 2 | 1 | notes.html: is there and was not written by parhistos-report
userjson     | . | -o mine.html a b             | 2 | 1 | mine.json: is there and was not written by parhistos-report
hardlink     | . | -o hard.html a b             | 2 | 1 | hard.html: is there and was not written by parhistos-report
twice        | . | a .\LINK\                    | 2 | 2 | the same data folder twice: .\LINK\
earlier      | . | a b                          | 0 | 0 | ParHistos-chains.html
version11    | . | -o old.html a b              | 0 | 0 | old.html
ordinary     | . | -o out\cmp.html a b          | 0 | 0 | out\cmp.html
EOF
}

# The ids of the table's cases, in its order.
ph_report_ids() { ph_report_table | sed 's/ *|.*//'; }

# Sets the fields of case ID: rc_cwd, rc_args (an array), rc_status,
# rc_lines, rc_text. TREE is the case's tree, for ZABS.
ph_report_case() {  # ph_report_case ID TREE
  local id=$1 tree=$2 line args words word
  line=$(ph_report_table | grep "^$id *|") || ph_fail "unknown report case $id"
  IFS='|' read -r _ rc_cwd args rc_status rc_lines rc_text <<<"$line"
  read -r rc_cwd <<<"$rc_cwd"  # read trims the spaces around a field
  read -r rc_status <<<"$rc_status"
  read -r rc_lines <<<"$rc_lines"
  read -r rc_text <<<"$rc_text"
  local zabs
  zabs=$(realpath -m "$tree")  # wine's Z: drive is the Unix root
  zabs="Z:${zabs//\//\\}"
  rc_text=${rc_text//ZABS/$zabs}
  rc_args=()
  read -ra words <<<"$args"  # split first: the tree's path may hold spaces
  for word in "${words[@]}"; do
    word=${word//SPACE/ }
    rc_args+=("${word//ZABS/$zabs}")
  done
}

# Two chains of one model (kmax 2), different sweeps.
ph_report_samples_a='5\n2\n0.4 1.0 2.0\n0.6 3.0 1.5\n1\n1.0 2.2 0.7\n0\n2\n0.3 1.1 1.9\n0.7 3.2 1.4\n3\n1 2 3\n4 5 6\n7 8 9\n'
ph_report_samples_b='3\n1\n1.0 2.0 0.5\n2\n0.5 1.0 2.0\n0.5 3.0 1.0\n1\n1.0 2.5 0.6\n'

# Makes WORK/tree afresh (see the top), with WORK/before.txt, its snapshot.
ph_report_make() {  # ph_report_make WORK
  local tree=$1/tree
  rm -rf "$1"
  mkdir -p "$tree/a" "$tree/b" "$tree/out"
  ph_write_init "$tree/a" 2
  ph_write_init "$tree/b" 2
  printf "$ph_report_samples_a" >"$tree/a/1.Par"
  printf "$ph_report_samples_b" >"$tree/b/1.Par"
  ln -s a "$tree/link"
  ln "$tree/a/1.Par" "$tree/hard.html"
  printf 'my notes\n' >"$tree/notes.html"
  printf '{"mine":1}\n' >"$tree/mine.json"
  printf '%s\n' '<!DOCTYPE html>' '<html xmlns="http://www.w3.org/1999/xhtml" lang="en">' '<head>' \
    '<meta charset="utf-8"/>' '<meta name="generator" content="parhistos-report"/>' \
    '<title>earlier</title>' >"$tree/ParHistos-chains.html"
  printf '%s\n' '<!DOCTYPE html>' '<html xmlns="http://www.w3.org/1999/xhtml" lang="en">' '<head>' \
    '<meta charset="utf-8"/>' '<meta name="viewport" content="width=device-width, initial-scale=1"/>' \
    '<title>ParHistos comparison of 2 chains</title>' >"$tree/old.html"
  ph_report_snapshot "$tree" "$1/before.txt"
}

# Every entry of TREE, its kind, link target and, for a file, its link
# count and SHA-256 into OUT, sorted: links are recorded, never followed.
ph_report_snapshot() {  # ph_report_snapshot TREE OUT
  (cd "$1" && find . -printf '%y %n %p -> %l\n' | sort &&
    find . -type f -exec sha256sum {} + | sort -k 2) >"$2"
}

# Runs case ID in WORK (made by ph_report_make) with PROGRAM and its
# leading words (a loader, the .exe), standard input from /dev/null; leaves
# out.txt, err.txt and status.txt in WORK.
ph_report_run() {  # ph_report_run ID WORK PROGRAM...
  local id=$1 work status=0
  work=$(realpath -m "$2")  # also from within the tree
  shift 2
  ph_report_case "$id" "$work/tree"
  (cd "$work/tree/$rc_cwd" && "$@" "${rc_args[@]}" </dev/null >"$work/out.txt" 2>"$work/err.txt") || status=$?
  echo "$status" >"$work/status.txt"
}

# Checks the run of case ID in WORK, as the top says.
ph_report_check() {  # ph_report_check ID WORK
  local id=$1 work=$2 tree=$2/tree status err lines
  ph_report_case "$id" "$tree"
  status=$(cat "$work/status.txt")
  err=$(tr -d '\r' <"$work/err.txt")
  [[ $status == "$rc_status" ]] || ph_fail "exit status $status, expected $rc_status; standard error: $err"
  ph_report_snapshot "$tree" "$work/after.txt"
  lines=$(wc -l <"$work/err.txt")
  if [[ $rc_status != 0 ]]; then
    [[ ! -s $work/out.txt ]] || ph_fail "standard output: $(cat "$work/out.txt")"
    [[ $lines == "$rc_lines" && $(head -n 1 <<<"$err") == *"$rc_text"* ]] ||
      ph_fail "expected $rc_lines error line(s), the first with '$rc_text'; got $lines: $err"
    [[ $rc_lines != 1 || $err == *"-o PAGE"* ]] || ph_fail "the line does not say what to do: $err"
    diff "$work/before.txt" "$work/after.txt" >&2 || ph_fail "the tree changed (< before, > after)"
    return 0
  fi
  [[ -z $err ]] || ph_fail "standard error: $err"
  local page=${rc_text//\\//} json
  json=${page%.html}.json
  [[ $(tr -d '\r' <"$work/out.txt") == "Comparison in file $rc_text"$'\n'"Numbers in file ${rc_text%.html}.json" ]] ||
    ph_fail "standard output: $(cat "$work/out.txt")"
  # Whole and new: an earlier page of the table's ends otherwise.
  grep -q '^<meta name="generator" content="parhistos-report"/>' "$tree/$page" &&
    [[ $(tail -n 1 "$tree/$page") == $'</html>\r' ]] || ph_fail "$page: no whole page of the report's"
  [[ $(head -c 32 "$tree/$json") == '{"generator":"parhistos-report",' ]] || ph_fail "$json: no JSON of the report's"
  # Apart from the page and its JSON, as it was.
  local others=(-e " \./$page\$" -e " \./$page -> " -e " \./$json\$" -e " \./$json -> ")
  grep -v "${others[@]}" "$work/before.txt" >"$work/before-rest.txt" || true
  grep -v "${others[@]}" "$work/after.txt" >"$work/after-rest.txt" || true
  diff "$work/before-rest.txt" "$work/after-rest.txt" >&2 || ph_fail "more changed than $page and $json"
}
