#!/usr/bin/env bash
# Checks compiled histogram objects for x87 control-word loads (fldcw). A
# long double cast to an integer compiles to a pair of them around every
# conversion, which makes the per-weight loop slow on many processors; the
# histogram code has no other use for one, so none may appear anywhere in
# the object.
#
# Usage: check-no-fldcw.sh OBJECT...   (ELF or PE objects, any x86 build)
# Prints what is wrong and exits 1 when a check fails.
set -euo pipefail

status=0
for object in "$@"; do
  if [[ ! -f $object ]]; then
    echo "FAIL: $object was not built" >&2
    status=1
    continue
  fi
  if ! listing=$(objdump -d --no-show-raw-insn "$object"); then
    echo "FAIL: objdump cannot read $object" >&2
    status=1
    continue
  fi
  if ! grep -q 'HistoOnly' <<<"$listing"; then
    echo "FAIL: no HistoOnly in the disassembly of $object" >&2
    status=1
    continue
  fi
  if found=$(grep -w 'fldcw' <<<"$listing"); then
    echo "FAIL: $object loads the x87 control word:" >&2
    echo "$found" >&2
    status=1
    continue
  fi
  echo "ok: $object"
done
exit $status
