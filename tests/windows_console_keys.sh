#!/bin/sh
# kaltomod.exe on Wine's console, typed at through tmux: a menu key and an
# item number are taken without Enter, a stray key leaves the prompt as it
# was, a cursor key is swallowed whole, a reply line is echoed and edited by
# kaltomod itself (Backspace, a cursor key in it), Ctrl-D and Ctrl-Z go up
# one level only, and W saves; --apply - reads lines in the console's own
# mode to Ctrl-Z Enter.
# Usage: windows_console_keys.sh KALTOMOD-WINE WINE-RUN MAKE-SAMPLE-DRIVER.EXE
set -eu
kaltomod=$1
wine_run=$2
make_driver=$3
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kaltomod-console-XXXXXX")
sock=kaltomod-console-$$
tm() { tmux -L "$sock" -f /dev/null "$@"; }
socket_path=
cleanup() {
  tm kill-server 2>/dev/null || true
  # tmux leaves its socket behind.
  [ -z "$socket_path" ] || rm -f "$socket_path"
  rm -rf "$work"
}
trap cleanup EXIT

"$wine_run" "$make_driver" "$work/KALTO3.COD"
cp "$work/KALTO3.COD" "$work/original"

# The whole pane, history included, wrapped lines joined.
screen() { tm capture-pane -p -J -S - -t smoke; }
fail() {
  echo "$1"
  echo "--- screen:"
  screen || true
  exit 1
}
# poll TENTHS COMMAND...: runs COMMAND until it succeeds, every tenth of a
# second for TENTHS tenths at most; fails if it never does.
poll() {
  tries=$1
  shift
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -ge 0 ] || return 1
    sleep 0.1
  done
}
# Waits until the last line shown starts with $1, then a little longer: a
# key that Wine's console gets together with its prompt may be echoed twice.
# The first key of a fresh Wine server may take seconds to arrive.
last_starts() {
  last=$(screen | grep -v '^ *$' | tail -n 1)
  case "$last" in "$1"*) return 0 ;; esac
  return 1
}
wait_for() {
  poll 600 last_starts "$1" || fail "never saw: $1"
  sleep 0.2
}
count() { screen | grep -c -x -F "$1" || true; }

item_prompt='Enter item number to change or "Q" to quit:'
# The pane's terminal would take Ctrl-Z as its suspend key before Wine saw
# it; a Windows console has none.
tm new-session -d -s smoke -x 100 -y 50 "stty susp undef; cd '$work' && '$kaltomod'; echo \$? > '$work/status'"
socket_path=$(tm display -p '#{socket_path}')

wait_for "Enter selection:"
# A tab echoed as itself would move the B that follows.
tm send-keys -t smoke Tab
tm send-keys -t smoke b
wait_for "$item_prompt"
[ "$(count 'Enter selection: B')" = 1 ] || fail "the menu key was not taken and echoed at once"

# A cursor key at the item prompt: were any of its bytes taken as a key, it
# would be echoed and the prompt shown again before the 5.
tm send-keys -t smoke Up
tm send-keys -t smoke 5
wait_for "Enter new hexadecimal code:"
[ "$(screen | grep -c -F "$item_prompt")" = 1 ] && [ "$(count "$item_prompt 5")" = 1 ] ||
  fail "the cursor key was not swallowed whole"

tm send-keys -t smoke 4 2 BSpace Left 1 Enter
wait_for "$item_prompt"
[ "$(screen | grep -c '^ 5   41  Vertical segment')" = 1 ] || fail "the reply line was not taken"
[ "$(count 'Enter new hexadecimal code: 41')" = 1 ] || fail "the reply line was not shown as typed"

# Ctrl-D at the code prompt: one level up, to the item prompt alone (the
# items not shown again); Ctrl-Z there: out of the editor, the edit kept.
tm send-keys -t smoke 3
wait_for "Enter new hexadecimal code:"
tm send-keys -t smoke C-d
wait_for "$item_prompt"
[ "$(screen | grep -c '^ 5   41  Vertical segment')" = 1 ] ||
  fail "Ctrl-D at the code prompt did not go back to the item prompt alone"
tm send-keys -t smoke C-z
wait_for "Enter selection:"
tm send-keys -t smoke b
wait_for "$item_prompt"
[ "$(screen | grep -c '^ 5   41  Vertical segment')" = 2 ] || fail "Ctrl-D or Ctrl-Z lost the edit"

tm send-keys -t smoke q
wait_for "Enter selection:"
tm send-keys -t smoke w
poll 300 test -s "$work/status" || fail "kaltomod did not end after W"
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status") after W"

# Exactly one byte changed: item 5 of the graphics table, now 0x41 (octal 101).
offset=$(od -An -tu2 -j 26 -N 2 "$work/original" | tr -d ' ')
changed=$(cmp -l "$work/original" "$work/KALTO3.COD" || true)
case "$changed" in
  "$((offset + 6)) "*" 101") ;;
  *) fail "the saved file differs unexpectedly: $changed" ;;
esac

# --apply - at the console: the console's own line editing and echo, the
# table ended by Ctrl-Z Enter, as the message before it says.
rm -f "$work/status"
cp "$work/KALTO3.COD" "$work/before-apply"
tm new-session -d -s apply -x 100 -y 50 "stty susp undef; cd '$work' && '$kaltomod' --apply - .; echo \$? > '$work/status'"
apply_screen() { tm capture-pane -p -J -S - -t apply; }
apply_shows() { apply_screen | grep -q -x -F "$1"; }
poll 600 apply_shows "kaltomod: reading a table from the terminal: end it with Ctrl-Z Enter" ||
  { apply_screen; fail "--apply - did not say how to end the table"; }
tm send-keys -t apply g r a p h i c s Space 5 Space 4 3 BSpace 2 Enter
poll 300 apply_shows "graphics 5 42" || { apply_screen; fail "the console did not echo and edit the table's line"; }
tm send-keys -t apply C-z Enter
poll 300 test -s "$work/status" || { apply_screen; fail "Ctrl-Z Enter did not end the table"; }
[ "$(cat "$work/status")" = 0 ] || { apply_screen; fail "exit status $(cat "$work/status") after --apply -"; }
changed=$(cmp -l "$work/before-apply" "$work/KALTO3.COD" || true)
case "$changed" in
  "$((offset + 6)) 101 102") ;;
  *) apply_screen; fail "--apply - changed the file unexpectedly: $changed" ;;
esac
echo "keys, stray and cursor keys, reply line editing, Ctrl-D, Ctrl-Z, save and --apply - all taken on Wine's console"
