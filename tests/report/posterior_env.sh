# Sourced by the checks against R's posterior: finds a python3 with numpy
# (Debian's is the system Python's; a python3 first on the path may lack
# it) as $py, checks that Rscript has posterior, and makes a temporary
# folder, removed on exit, the working folder. Both come from
# `scripts/install-deps.sh test`.
# Usage (in a script): source posterior_env.sh NAME   (the folder's name: report-NAME.XXXXXX)
py=python3
"$py" -c 'import numpy' 2>/dev/null || py=/usr/bin/python3
"$py" -c 'import numpy' 2>/dev/null || { echo "FAIL: numpy missing: run scripts/install-deps.sh test"; exit 1; }
command -v Rscript >/dev/null && Rscript -e 'library(posterior)' >/dev/null 2>&1 ||
  { echo "FAIL: R's posterior missing: run scripts/install-deps.sh test"; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/report-$1.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
