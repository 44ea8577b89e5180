#!/usr/bin/env bash
# Names on a Windows console: the 64-bit stand-in under wine64 in a tmux
# pane (its own server, on its own socket, killed at the end), where wine
# gives the program a console of its own and shows it in the terminal's
# UTF-8. For each folder name of the table the program must show the name
# as it is in its console lines ("datafile name = NAME", the error line of a
# folder without Init.d): text written to a console goes out as UTF-16, not
# as bytes that the console would read in its code page (wine then shows
# "データ" as "ã", "ã¼", "ã¿" and unprintable bytes). Each run waits on
# what the pane shows, each wait bounded.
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
wait_shows() {  # wait_shows TEXT: at most 30 s
  local i
  for ((i = 0; i < 600; i++)); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  ph_fail "the pane does not show '$1'"
}

# Presses a key until the program has ended: wine's console may take a key
# typed before the program reads one as line input that never reaches it,
# so one press right after the prompt shows can be lost on a busy machine.
press_until_ended() {  # at most 30 s
  local i
  for ((i = 0; i < 100; i++)); do
    pane | grep -qF "Pane is dead" && return 0
    tm send-keys -t t x
    sleep 0.3
  done
  ph_fail "the program did not end after a key"
}

# Runs the program in a new pane of a UTF-8 terminal, in FOLDER, on the
# folder NAME; the pane stays when it ends.
start() {  # start FOLDER NAME
  tm kill-server 2>/dev/null || true
  runs=$((runs + 1))
  socket=$work/tmux-$runs.socket
  tm new-session -d -s t -x 200 -y 40 -c "$1" \
    env LANG=C.UTF-8 LC_ALL=C.UTF-8 "${ph_wine_env[@]}" WINEPREFIX="$wineprefix" \
    /usr/lib/wine/wine64 "$crossexe" "$2" \; set-option -t t remain-on-exit on
}

# Names of the basic plane: wine's terminal shows a character outside it (a
# surrogate pair) as two U+FFFD, one per unit, whatever the program wrote.
ids=(japanese latin greek cyrillic)
for id in "${ids[@]}"; do
  name=$(ph_name_of "$id")
  ph_data=$name
  ph_make_case worked "$work/$id" ""
  start "$work/$id/native" "$name"
  wait_shows "Press key to finish"
  wait_shows "datafile name = $name"
  wait_shows "Output file = $name/ParHistos.d"
  press_until_ended
  [[ -f $work/$id/native/$name/ParHistos.d ]] || ph_fail "no plot file in '$name'"

  mkdir -p "$work/$id/bad/$name"  # no Init.d in it
  start "$work/$id/bad" "$name"
  wait_shows "parhistos50: $name/Init.d: cannot open: No such file or directory"
  press_until_ended  # should the error wait for a key
  echo "ok [wine64 console $id]: '$name' shown as it is"
done
