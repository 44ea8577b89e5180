#!/usr/bin/env bash
# The reference model still makes the committed golden files: it regenerates
# ParHistos50.d and ParHistos40.d of every case from its Init.d and 1.Par in a
# scratch folder, and each must equal the committed file byte for byte. Skips
# (status 77) when python3 is missing.
#
# Usage: check_model.sh REFMODEL GOLDENDIR
set -euo pipefail
model=$1 golden=$2
command -v python3 >/dev/null || {
  echo "SKIP: python3 missing, the reference model cannot run"
  exit 77
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for init in "$golden"/*/Init.d; do
  case=$(basename "$(dirname "$init")")
  mkdir "$work/$case"
  cp "$golden/$case/Init.d" "$golden/$case/1.Par" "$work/$case/"
done
python3 "$model" --regen-golden "$work" >/dev/null

status=0
for init in "$golden"/*/Init.d; do
  case=$(basename "$(dirname "$init")")
  for n in 50 40; do
    file=$case/ParHistos$n.d
    if cmp "$golden/$file" "$work/$file"; then
      echo "ok $file"
    else
      echo "FAIL $file: the model writes something else (regenerate and review)"
      status=1
    fi
  done
done
exit $status
