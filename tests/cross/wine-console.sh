#!/usr/bin/env bash
# Names on a Windows console: the 64-bit stand-in under wine64 in a tmux
# pane (its own server, on its own socket, killed at the end), where wine
# gives the program a console of its own and shows it in the terminal's
# UTF-8. For each folder name of the table the program must show the name
# as it is in its console lines ("datafile name = NAME", the error line of a
# folder without Init.d): text written to a console goes out as UTF-16, not
# as bytes that the console would read in its code page (wine then shows
# "データ" as "ã", "ã¼", "ã¿" and unprintable bytes). Each run waits on
# the program's own state (what it shows, its process), each wait bounded.
#
# Usage: wine-console.sh WORKDIR CROSSEXE WINEPREFIX
set -euo pipefail
work=$1 crossexe=$(realpath "$2") wineprefix=$(realpath "$3")
here=$(dirname "$0")
id=setup

ph_fail() {
  echo "FAIL [wine64 console $id]: $*" >&2
  echo "--- pane:" >&2
  pane >&2 || true
  exit 1
}
source "$here/cases.sh"
command -v tmux >/dev/null || ph_fail "tmux missing: run scripts/install-deps.sh test"

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd -P)
runs=0
socket=$work/tmux-0.socket  # a server of its own for each run
tm() { tmux -S "$socket" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null || true' EXIT
pane() { tm capture-pane -p -J -S - -t t; }
# Every wait below is bounded in time, generously: a busy machine runs wine
# slowly, and other wine programs may share its server.
limit=120

wait_shows() {  # wait_shows TEXT
  local until=$((SECONDS + limit))
  until pane | grep -qF -- "$1"; do
    ((SECONDS < until)) || ph_fail "the pane does not show '$1' after $limit s"
    sleep 0.1
  done
}

# The program's own end: its process (the pane's first process, in which
# wine runs the Windows program) is gone or a zombie. Not tmux's "Pane is
# dead" line: tmux may collect the process's status late, when its pane
# shows the line late or not at all.
wait_ended() {
  local until=$((SECONDS + limit)) state
  while state=$(ps -o stat= -p "$program" 2>/dev/null) && [[ $state != Z* ]]; do
    ((SECONDS < until)) || ph_fail "the program (process $program, state $state) did not end after $limit s"
    sleep 0.1
  done
}

# One key, once the program has shown that it waits for one: wine's console
# keeps a key that comes before the program reads it.
press_key() {  # press_key PROMPT
  wait_shows "$1"
  tm send-keys -t t x
}

# Runs the program in a new pane of a UTF-8 terminal, in FOLDER, on the
# folder NAME; the pane stays when it ends. Sets `program` to its process.
start() {  # start FOLDER NAME
  tm kill-server 2>/dev/null || true
  runs=$((runs + 1))
  socket=$work/tmux-$runs.socket
  tm new-session -d -s t -x 200 -y 40 -c "$1" \
    env LANG=C.UTF-8 LC_ALL=C.UTF-8 "${ph_wine_env[@]}" WINEPREFIX="$wineprefix" \
    /usr/lib/wine/wine64 "$crossexe" "$2" \; set-option -t t remain-on-exit on
  program=$(tm display-message -p -t t '#{pane_pid}')
}

# Names of the basic plane: wine's terminal shows a character outside it (a
# surrogate pair) as two U+FFFD, one per unit, whatever the program wrote.
ids=(japanese latin greek cyrillic)
for id in "${ids[@]}"; do
  name=$(ph_name_of "$id")
  ph_data=$name
  ph_make_case worked "$work/$id" ""
  start "$work/$id/native" "$name"
  wait_shows "datafile name = $name"
  wait_shows "Output file = $name/ParHistos.d"
  press_key "Press key to finish"
  wait_ended
  [[ -f $work/$id/native/$name/ParHistos.d ]] || ph_fail "no plot file in '$name'"

  mkdir -p "$work/$id/bad/$name"  # no Init.d in it
  start "$work/$id/bad" "$name"
  wait_shows "parhistos50: $name/Init.d: cannot open: No such file or directory"
  press_key "Press any key to close"  # the only process on its console: it holds the error
  wait_ended
  echo "ok [wine64 console $id]: '$name' shown as it is"
done
