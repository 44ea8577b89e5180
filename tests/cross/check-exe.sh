#!/usr/bin/env bash
# Checks the Windows deliverables as files: the 32-bit ones are PE32 console
# programs for Intel 80386, and every program imports only DLLs that Windows
# itself ships (the runtime is linked in statically); the 32-bit histogram
# programs (parhistos50, parhistos40) also the x87 precision call of
# PlatformInit. Each carries its resources: the version resource read back
# from the file (product name, the project's VERSION, the file's own name,
# a description that starts with the program's name) and the application
# manifest (run as the user, supported Windows versions, long paths).
#
# Usage: check-exe.sh win32|win64 DIR VERSION PROGRAM...   (DIR holds
#        PROGRAM.exe for each PROGRAM, e.g. parhistos50 parhistos40)
# Prints what is wrong and exits 1 when a check fails.
set -euo pipefail

kind=$1 dir=$2 version=$3
shift 3
system_dlls='^(KERNEL32|msvcrt|USER32|ADVAPI32)\.dll$'
status=0

fail() {
  echo "FAIL: $*" >&2
  status=1
}

# The value of the version resource's string KEY in EXE (UTF-16 strings,
# each key followed by its value).
version_value() {  # version_value EXE KEY
  strings -el -n 2 "$1" | sed -n "/^$2\$/{n;p;q}"
}

check_resources() {  # check_resources EXE PROGRAM
  local exe=$1 program=$2 key want got
  for key in ProductName ProductVersion FileVersion OriginalFilename; do
    case $key in
      ProductName) want=parhistos ;;
      ProductVersion | FileVersion) want=$version ;;
      OriginalFilename) want=$program.exe ;;
    esac
    got=$(version_value "$exe" "$key")
    [[ $got == "$want" ]] || fail "$exe: version resource $key '$got', expected '$want'"
  done
  got=$(version_value "$exe" FileDescription)
  [[ $got == "${program%_quick}: "?* ]] || fail "$exe: version resource FileDescription '$got'"
  local manifest
  manifest=$(strings -a "$exe" | sed -n '/<assembly /,/<\/assembly>/p')
  for want in 'level="asInvoker"' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' '<longPathAware' ">true</longPathAware>"; do
    [[ $manifest == *"$want"* ]] || fail "$exe: the manifest has no $want"
  done
}

for program in "$@"; do
  exe=$dir/$program.exe
  [[ -f $exe ]] || { fail "$exe was not built"; continue; }
  if [[ $kind == win32 ]]; then
    objdump=i686-w64-mingw32-objdump
    want_file='PE32 executable (console) Intel 80386, for MS Windows'
    want_format='file format pei-i386'
  else
    objdump=x86_64-w64-mingw32-objdump
    want_file='PE32+ executable (console) x86-64, for MS Windows'
    want_format='file format pei-x86-64'
  fi
  description=$(file -b "$exe")
  # A stripped program (as packaged) is marked "(stripped to external PDB)".
  kind_of=${description/ (stripped to external PDB)/}
  [[ $kind_of == "$want_file"* ]] || fail "$exe: '$description', expected '$want_file'"
  $objdump -f "$exe" | grep -qF "$want_format" || fail "$exe: objdump does not report '$want_format'"

  imports=$($objdump -p "$exe" 2>&1) || { fail "$exe: objdump -p cannot read it"; continue; }
  dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$imports")
  [[ -n $dlls ]] || fail "$exe: no imported DLL found"
  while read -r dll; do
    [[ $dll =~ $system_dlls ]] || fail "$exe imports $dll, which Windows does not ship"
  done <<<"$dlls"
  if [[ $kind == win32 && $program =~ ^parhistos[0-9]+$ ]]; then
    grep -qE '\s_control87$' <<<"$imports" || fail "$exe does not set the x87 precision (_control87)"
  fi
  check_resources "$exe" "$program"
  echo "$exe: $description; imports $(tr '\n' ' ' <<<"$dlls"); version $version"
done
exit $status
