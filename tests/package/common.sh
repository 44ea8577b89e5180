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
