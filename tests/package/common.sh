# Helpers of the install and package checks, sourced by check-*.sh here.
# Failures go through ph_fail: one line on standard error, exit status 1.

ph_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Checks that PROGRAM --version prints "NAME VERSION ..." and ends with 0.
ph_check_version() {  # ph_check_version PROGRAM NAME VERSION
  local program=$1 name=$2 version=$3 line status=0
  line=$("$program" --version </dev/null | head -n 1) || status=$?
  ((status == 0)) || ph_fail "$program --version: exit status $status"
  read -r -a words <<<"$line"
  [[ ${words[0]:-} == "$name" && ${words[1]:-} == "$version" ]] ||
    ph_fail "$program --version printed '$line', expected '$name $version ...'"
}

# Runs the built REFERENCE program and the shipped PROGRAM, at the same time,
# each on its own copy of the example run EXAMPLE in WORK/reference and
# WORK/shipped (standard input from /dev/null), and checks that they agree:
# exit status 0 for both, the same console text, the same ParHistos.d bytes
# and ReadyFileFlag.d.
ph_same_run() {  # ph_same_run REFERENCE PROGRAM EXAMPLE WORK
  local reference program example=$3 work=$4 side
  reference=$(realpath "$1") program=$(realpath "$2")
  for side in reference shipped; do
    mkdir -p "$work/$side"
    cp -r "$example" "$work/$side/run"
  done
  (cd "$work/reference" && "$reference" run </dev/null >out.txt 2>err.txt; echo $? >status.txt) &
  (cd "$work/shipped" && "$program" run </dev/null >out.txt 2>err.txt; echo $? >status.txt) &
  wait
  for side in reference shipped; do
    [[ $(cat "$work/$side/status.txt") == 0 ]] ||
      ph_fail "$side program: exit status $(cat "$work/$side/status.txt"): $(cat "$work/$side/err.txt")"
    [[ -s $work/$side/run/ParHistos.d ]] || ph_fail "$side program wrote no ParHistos.d"
  done
  local file
  for file in run/ParHistos.d out.txt err.txt ReadyFileFlag.d; do
    cmp -s "$work/reference/$file" "$work/shipped/$file" ||
      ph_fail "$program and $reference differ in $file"
  done
}

# Checks that every PROGRAM has its manual page DIR/PROGRAM.1.gz: gzipped,
# naming the program in its NAME section, and rendered by man -l without a
# warning. Needs man (man-db) and groff (scripts/install-deps.sh test).
ph_check_manpages() {  # ph_check_manpages DIR PROGRAM...
  local dir=$1 program page warnings
  shift
  command -v man >/dev/null || ph_fail "man missing: run scripts/install-deps.sh test"
  for program in "$@"; do
    page=$dir/$program.1.gz
    [[ -f $page ]] || ph_fail "no manual page $page"
    gzip -t "$page" 2>/dev/null || ph_fail "$page is not gzipped"
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || ph_fail "$page renders with warnings: $warnings"
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -A1 '^NAME$' | grep -qE "^ *$program +- " ||
      ph_fail "$page: its NAME section does not name $program"
  done
}

# Checks that the file TEXT has CR LF line ends only and, with SOURCE, that
# it holds the lines of the file SOURCE.
ph_check_crlf() {  # ph_check_crlf TEXT [SOURCE]
  local text=$1 source=${2:-} lines crlf cr
  lines=$(tr -cd '\n' <"$text" | wc -c)
  crlf=$(grep -c $'\r$' "$text" || true)
  cr=$(tr -cd '\r' <"$text" | wc -c)
  [[ $lines -gt 0 && $lines == "$crlf" && $cr == "$crlf" ]] ||
    ph_fail "${text##*/}: $lines line ends, $crlf of them CR LF, $cr CR in all: expected CR LF only"
  tail -c 2 "$text" | cmp -s - <(printf '\r\n') || ph_fail "${text##*/}: the last line has no CR LF"
  [[ -z $source ]] || tr -d '\r' <"$text" | cmp -s - "$source" ||
    ph_fail "${text##*/} is not ${source##*/} with CR LF line ends"
}

# Checks that COPYRIGHT is in Debian's machine-readable format and carries
# LICENSE: the format line, one "Files: *" paragraph with its Copyright
# (that of LICENSE) and "License: MIT" with the licence text, each line
# indented by one space and each empty line a lone ".".
ph_check_copyright() {  # ph_check_copyright COPYRIGHT LICENSE
  local copyright=$1 licence=$2 holder paragraph text expected
  [[ $(head -n 1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    ph_fail "copyright: the first line is not the machine-readable format's: '$(head -n 1 "$copyright")'"
  holder=$(sed -n 's/^Copyright (c) //p' "$licence")
  # The "Files: *" paragraph, from its first line to the next empty line.
  paragraph=$(awk '/^Files: \*$/ { on = 1 } on && /^$/ { exit } on' "$copyright")
  [[ -n $paragraph ]] || ph_fail "copyright: no 'Files: *' paragraph"
  grep -qxF "Copyright: $holder" <<<"$paragraph" ||
    ph_fail "copyright: the Files paragraph has no 'Copyright: $holder'"
  grep -qx 'License: MIT' <<<"$paragraph" || ph_fail "copyright: the Files paragraph has no 'License: MIT'"
  text=$(sed -n '/^License: MIT$/,$ { /^License: /d; /^ /!q; s/^ \.$//; s/^ //; p }' <<<"$paragraph")
  expected=$(sed -n '/^Permission is hereby granted/,$p' "$licence")
  [[ $text == "$expected" ]] ||
    ph_fail "copyright: the MIT text is not LICENSE's: $(diff <(echo "$expected") <(echo "$text") | head -5 | tr '\n' ' ')"
}
