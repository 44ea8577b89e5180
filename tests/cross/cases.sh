# End-to-end cases that compare a cross-built program with the Linux one,
# sourced by tests/cross/cross-e2e.sh (one case, a stand-in build) and by
# scripts/test-wine32.sh (every case, the 32-bit Windows deliverables).
#
# A case's work folder WORK holds native/ and cross/, each with its own copy
# of the data folder, named $ph_data ("run", or a name of ph_name_of); each
# program runs in its folder with standard input from /dev/null and leaves
# out.txt, err.txt and status.txt there.
# ph_compare then checks that both agree. Failures go through ph_fail, which
# the sourcing script defines (print the reason, exit 1).

ph_cases=(worked boundary40 generated50 generated40 badtoken lastbit)
ph_data=run

# Data folder names of every script a user may name a folder in, as the
# programs must take them from a Windows command line and show them.
ph_name_ids=(japanese greek cyrillic latin emoji spaces noansi)
ph_name_of() {  # ph_name_of ID
  case $1 in
    japanese) echo 'データ' ;;
    greek) echo 'Δεδομένα' ;;
    cyrillic) echo 'Данные' ;;
    latin) echo 'café' ;;
    emoji) echo 'run 📊 1' ;;  # U+1F4CA, outside the basic plane: a surrogate pair
    spaces) echo 'my  data run' ;;
    noansi) echo 'डेटा-ქ' ;;  # Devanagari and Georgian: in no ANSI code page
    *) ph_fail "unknown name $1" ;;
  esac
}
ph_wine_env=(WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=")
# Where the kernel runs no 32-bit x86 programs and binfmt_misc hands them to
# qemu-i386-static (scripts/setup-wine32.sh), 32-bit wine (the Windows
# deliverables, and the 32-bit half of a new 64-bit prefix) needs qemu to
# keep its guest's address space below 0xf7000000: else it may stop at once,
# "failed to map the shared user data". Elsewhere qemu is not involved.
if [[ $(head -n 1 /proc/sys/fs/binfmt_misc/qemu-i386 2>/dev/null) == enabled ]]; then
  ph_wine_env+=(QEMU_RESERVED_VA=0xf7000000)
fi

# Init.d: n = 0, the thirteen fixed fields, then kmax.
ph_write_init() {  # ph_write_init FOLDER KMAX
  printf '0\n0.5 1 2 3.0 4.0 5\n1 2 3 4 5 6 7\n%s\n' "$2" >"$1/Init.d"
}

# Bin count of a case's program: 50 or 40.
ph_case_bins() {  # ph_case_bins CASE
  case $1 in
    boundary40 | generated40) echo 40 ;;
    *) echo 50 ;;
  esac
}

# Makes the data folder WORK/native/$ph_data for CASE and copies it to
# WORK/cross/.
ph_make_case() {  # ph_make_case CASE WORK GENRUN
  local case=$1 work=$2 genrun=$3
  local run=$work/native/$ph_data
  rm -rf "$work"
  mkdir -p "$run" "$work/cross"
  case $case in
    worked)  # four sweeps of one component, 50 bins: the 313-line file
      ph_write_init "$run" 1
      printf '4\n1 1.0 10.0 0.5\n1 1.1 20.0 0.6\n1 3.0 30.0 0.7\n1 5.0 50.0 0.9\n' >"$run/1.Par"
      ;;
    boundary40)  # 0.05 lies on the boundary of bins 1 and 2 in decimal
      ph_write_init "$run" 1
      printf '3\n1 0 10.0 0.5\n1 0.05 20.0 0.6\n1 0.99 30.0 0.7\n' >"$run/1.Par"
      ;;
    generated50 | generated40)  # 3000 sweeps of 1 to 6 components
      "$genrun" "$run" 3000 6 "$(ph_case_bins "$case")" >/dev/null
      ;;
    lastbit)  # the last bit of the first value decides the second's bin
      # -413.3151955e24 read one unit in the last place low in magnitude (as
      # x87 registers, rounding twice, once did) moves the origin and the bin
      # width of slot 1 so that the second value falls in bar 4, not bar 5.
      ph_write_init "$run" 1
      printf '3\n1 -000000000413.3151955e24 1.0 0.5\n1 -3.7156618585353535e+26 2.0 0.6\n1 0 3.0 0.7\n' \
        >"$run/1.Par"
      ;;
    badtoken)  # the reader's failure report and status
      ph_write_init "$run" 2
      printf '3\n1 1.0 10.0 0.5\n2 1.1 20.0 0.6 1.5 2x 0.7\n' >"$run/1.Par"
      ;;
    toowide)  # fails at count 13, after the plot file's temporary file was made
      ph_write_init "$run" 13
      { echo 2; echo 1 1.0 10.0 0.5; echo 13 $(seq 39); } >"$run/1.Par"
      ;;
    *) ph_fail "unknown case" ;;
  esac
  cp -r "$run" "$work/cross/"
}

# Runs PROGRAM (with any leading words, e.g. an emulator) in FOLDER on the
# data folder $ph_data.
ph_run() {  # ph_run FOLDER PROGRAM...
  local folder=$1 status=0
  shift
  # Output into files, never pipes: wine's helper processes would hold a
  # pipe open for seconds after the program ends.
  (cd "$folder" && "$@" "$ph_data" </dev/null >out.txt 2>err.txt) || status=$?
  echo "$status" >"$folder/status.txt"
}

# Checks that FILE, written by a Windows program, ends every line with CR LF
# and holds no other CR, and writes its LF form to OUT.
ph_crlf_to_lf() {  # ph_crlf_to_lf NAME FILE OUT
  local name=$1 file=$2 out=$3
  local lf crlf cr
  lf=$(tr -cd '\n' <"$file" | wc -c)
  crlf=$(grep -c $'\r$' "$file" || true)
  cr=$(tr -cd '\r' <"$file" | wc -c)
  [[ $lf == "$crlf" && $cr == "$crlf" ]] ||
    ph_fail "$name: $lf line ends, $crlf of them CR LF, $cr CR in all: expected CR LF line ends only"
  sed 's/\r$//' "$file" >"$out"
}

ph_same() {  # ph_same NAME NATIVEFILE CROSSFILE
  cmp -s "$2" "$3" || {
    diff <(cat -A "$2") <(cat -A "$3") | head -20 >&2 || true
    ph_fail "$1 differs (< native, > cross)"
  }
}

# Compares the two runs of CASE in WORK: exit status, console text, the files
# in the working folder, ReadyFileFlag.d and the data folder's files; then
# what the case itself must show. LINEENDS is lf (everything byte for byte)
# or crlf (a Windows program: its console text and ParHistos.d end every
# line with CR LF, which must be the only difference).
ph_compare() {  # ph_compare CASE WORK LINEENDS
  local case=$1 work=$2 lineends=$3
  local n=$work/native c=$work/cross norm=$work/norm
  rm -rf "$norm"
  mkdir -p "$norm"

  ph_same "exit status" "$n/status.txt" "$c/status.txt"
  local stream cross
  for stream in out err; do
    cross=$c/$stream.txt
    if [[ $lineends == crlf ]]; then
      grep -q $'\r' "$n/$stream.txt" && ph_fail "native standard $stream holds CR"
      ph_crlf_to_lf "standard $stream" "$cross" "$norm/$stream.txt"
      cross=$norm/$stream.txt
    fi
    ph_same "standard $stream" "$n/$stream.txt" "$cross"
  done

  (cd "$n" && find . -type f | sort) >"$norm/native-files.txt"
  (cd "$c" && find . -type f | sort) >"$norm/cross-files.txt"
  ph_same "files in the working folder" "$norm/native-files.txt" "$norm/cross-files.txt"

  if [[ -f $n/ReadyFileFlag.d ]]; then  # ten characters, no line end
    printf '999.999000' >"$norm/flag.txt"
    ph_same "ReadyFileFlag.d" "$norm/flag.txt" "$n/ReadyFileFlag.d"
    ph_same "ReadyFileFlag.d" "$norm/flag.txt" "$c/ReadyFileFlag.d"
  fi

  local file name
  for file in "$n/$ph_data"/*; do
    name=${file##*/}
    cross=$c/$ph_data/$name
    if [[ $lineends == crlf && $name == ParHistos.d ]]; then
      grep -q $'\r' "$file" && ph_fail "native ParHistos.d holds CR"
      ph_crlf_to_lf "$name" "$cross" "$norm/$name"
      cross=$norm/$name
    fi
    ph_same "$ph_data/$name" "$file" "$cross"
  done
  ph_check_case "$case" "$n"
}

# What the case must show in the native run (and so in both).
ph_check_case() {  # ph_check_case CASE NATIVEFOLDER
  local case=$1 n=$2
  local plot=$n/$ph_data/ParHistos.d
  line() { sed -n "$1p" "$plot"; }
  case $case in
    worked)
      [[ $(wc -l <"$plot") == 313 ]] || ph_fail "ParHistos.d has $(wc -l <"$plot") lines, expected 313"
      [[ $(line 5) == $'1.080808e+000\t 1.305098e+002' ]] || ph_fail "line 5 of ParHistos.d: '$(line 5)'"
      ;;
    boundary40)
      # 0.05 falls in bin 1 with a 64-bit significand, so bin 1 holds two
      # thirds, the tallest bar; computed in doubles it lands in bin 2.
      [[ $(line 5) == *$'\t 1.305098e+002' ]] || ph_fail "bar 1 is not the full height: '$(line 5)'"
      [[ $(line 7) == *$'\t 0.000000e+000' ]] || ph_fail "bar 2 is not empty: '$(line 7)'"
      ;;
    generated*)
      [[ $(wc -l <"$plot") -gt 1000 ]] || ph_fail "ParHistos.d is too short"
      ;;
    lastbit)
      [[ $(line 11) == $'-3.799160e+026\t 0.000000e+000' ]] || ph_fail "bar 4 is not empty: '$(line 11)'"
      [[ $(line 13) == $'-3.715662e+026\t 1.305098e+002' ]] || ph_fail "bar 5 is not full: '$(line 13)'"
      ;;
    badtoken)
      [[ $(cat "$n/status.txt") != 0 && -s $n/err.txt ]] || ph_fail "the bad token was not reported"
      ;;
    toowide)
      grep -q 'too many components' "$n/err.txt" || ph_fail "the record of 13 components was not reported"
      ;;
  esac
}
