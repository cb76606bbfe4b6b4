#!/bin/sh
# kaltomod.exe on Wine's console, through tmux: --output CON (and CONOUT$)
# is the console itself, which gets what it gets without --output: the
# printer test page's form feed as a mark, never a raw byte, and no file
# made for the name.
# Usage: windows_console_output.sh KALTOMOD-WINE WINE-RUN MAKE-SAMPLE-DRIVER.EXE
set -eu
kaltomod=$1
wine_run=$2
make_driver=$3
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kaltomod-console-XXXXXX")
# A tmux server of its own for each run: a new session on a server that is
# still going away would fail.
sock=
tm() { tmux -L "$sock" -f /dev/null "$@"; }
sockets=
cleanup() {
  for sock in $sockets; do tm kill-server 2>/dev/null || true; done
  for path in $socket_paths; do rm -f "$path"; done
  rm -rf "$work"
}
socket_paths=
trap cleanup EXIT

"$wine_run" "$make_driver" "$work/KALTO3.COD"
screen() { tm capture-pane -p -J -S - -t out; }
fail() {
  echo "$1"
  echo "--- screen:"
  screen || true
  exit 1
}

n=0
for name in CON conout\$ con.txt; do
  n=$((n + 1))
  sock=kaltomod-output-$$-$n
  sockets="$sockets $sock"
  rm -f "$work/status"
  tm new-session -d -s out -x 100 -y 200 \
    "cd '$work' && '$kaltomod' --test-page --output '$name' .; echo \$? > '$work/status'; exec sleep 600"
  socket_paths="$socket_paths $(tm display -p '#{socket_path}')"
  tries=0
  until [ -s "$work/status" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || fail "$name: kaltomod did not end"
    sleep 0.1
  done
  [ "$(cat "$work/status")" = 0 ] || fail "$name: exit status $(cat "$work/status")"
  screen | grep -q '^KALTO III printer test page: ' || fail "$name: the page did not reach the console"
  screen | grep -q '\^L' || fail "$name: the form feed did not reach the console as a mark"
  [ "$(ls "$work")" = "KALTO3.COD
status" ] || fail "$name: a file was made: $(ls "$work")"
done
echo "--output CON, CONOUT\$ and con.txt reach Wine's console as the console's own output"
