#!/bin/sh
# Writes CHANGELOG.md in the Debian changelog format, for the .deb's
# changelog.gz: each "## VERSION (YYYY-MM-DD)" section becomes an entry
# "parhistos (VERSION) unstable; urgency=medium", its lines indented, links
# reduced to their text and code marks dropped, signed by MAINTAINER on the
# section's date. The text before the first section is left out.
# Usage: debian-changelog.sh CHANGELOG.md MAINTAINER OUTPUT
# Fails (status 1, one line on standard error) on a section without a date.
set -eu
LC_ALL=C awk -v who="$2" '
  function sign() {
    if (version != "") printf "\n -- %s  %s\n\n", who, stamp
  }
  /^## / {
    sign()
    version = $2
    date = $3
    gsub(/[()]/, "", date)
    if (date !~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/) {
      printf "debian-changelog.sh: %s:%d: section %s has no date (YYYY-MM-DD)\n",
        FILENAME, FNR, version > "/dev/stderr"
      failed = 1
      exit 1
    }
    command = "date -u -R -d " date
    command | getline stamp
    close(command)
    printf "parhistos (%s) unstable; urgency=medium\n\n", version
    next
  }
  version == "" || /^[ \t]*$/ { next }
  {
    line = $0
    while (match(line, /\[[^]]*\]\([^)]*\)/)) {
      link = substr(line, RSTART, RLENGTH)
      sub(/\]\(.*/, "", link)
      line = substr(line, 1, RSTART - 1) substr(link, 2) substr(line, RSTART + RLENGTH)
    }
    gsub(/`/, "", line)
    sub(/^- /, "* ", line)
    print "  " line
  }
  END { if (!failed) sign() }
' "$1" >"$3"
