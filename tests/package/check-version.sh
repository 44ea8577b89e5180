#!/usr/bin/env bash
# Checks that a program's --version prints its name and the project version.
# Usage: check-version.sh PROGRAM NAME VERSION
set -euo pipefail
source "$(dirname "$0")/common.sh"
ph_check_version "$1" "$2" "$3"
echo "ok: $2 --version gives $3"
