#!/usr/bin/env bash
# Each platform's own manual, as scripts/release makes it from the page the
# build fills in (packaging/manual-text): the Windows and DOS texts hold none
# of the POSIX terminal's, the C library's or Linux's facts and each has its
# own keys; the POSIX page keeps its own; every line of the DOS text fits 79
# columns; and the page as installed carries the other platforms' lines only
# as comments.
# Usage: release_manuals.sh BUILD-DIR SOURCE-DIR. Exit 77: skipped.
set -euo pipefail
page=$1/man/kaltomod.1
source=$2
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for tool in groff iconv; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed (scripts/deps test installs it)"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$source/packaging/manual-text" posix "$page" >"$scratch/posix.txt"
"$source/packaging/manual-text" windows "$page" >"$scratch/windows.txt"
"$source/packaging/manual-text" dos "$page" >"$scratch/dos.437"
iconv -f CP437 -t UTF-8 "$scratch/dos.437" >"$scratch/dos.txt"

# has PLATFORM yes|no PHRASE...: whether the platform's text, its lines
# joined and blanks squeezed, holds each phrase.
has() {
  local platform=$1 wanted=$2 text phrase
  shift 2
  text=$(tr -s ' \n' '  ' <"$scratch/$platform.txt")
  for phrase in "$@"; do
    if grep -qF -e "$phrase" <<<"$text"; then
      [ "$wanted" = yes ] || fail "the $platform manual holds \"$phrase\""
    else
      [ "$wanted" = no ] || fail "the $platform manual lacks \"$phrase\""
    fi
  done
}
posix_only=("Ctrl-Z suspends it" "after fg" ESCDELAY "as for curses programs" "while it is suspended"
  LC_ALL LC_CTYPE locale "flock(2)" "write(2)" "ftruncate(2)" "fsync(2)" "with ext4 and tmpfs" "dosbox(1)"
  "On a terminal, Ctrl-D")
has posix yes "${posix_only[@]}"
has windows no "${posix_only[@]}" "Ctrl-Z on DOS" "end the input at Ctrl-Z"
has dos no "${posix_only[@]}" "Ctrl-U" LockFileEx "Ctrl-D"
has windows yes "Ctrl-C ends the program at once without saving" \
  "Ctrl-Z or Ctrl-D on an empty reply line goes back one step" "(a LockFileEx lock)" \
  "(the same volume serial number and file index)"
has dos yes "Reply lines are edited by DOS itself (Backspace, F3" \
  "A Ctrl-Z in a line ends the input there, and what comes before it still counts." \
  "Ctrl-C or Ctrl-Break while a key or a line is awaited ends the program at once without saving" \
  "DOS has no file locks without SHARE, and kaltomod takes none" "(DOS's commit, function 68h)"
has windows no "KALTOMOD.COM runs on DOS"
has dos no "kaltomod.exe behaves as described"
# Ctrl-Z has one meaning on each at the prompts: one step back on Windows,
# the end of the input in a line on DOS; beside it only Ctrl-Z Enter, which
# ends a table typed for --apply - at the console.
for platform in windows dos; do
  text=$(tr -s ' \n' '  ' <"$scratch/$platform.txt")
  others=$(grep -oE '[^.]*Ctrl-Z[^.]*' <<<"$text" | grep -viE 'Ctrl-Z or Ctrl-D on an empty reply line|a Ctrl-Z (in|typed in) a|Ctrl-Z Enter ends the table' || true)
  [ -z "$others" ] || fail "the $platform manual gives Ctrl-Z another meaning: $others"
done

# (in code page 437 a byte is a column)
wide=$(LC_ALL=C awk 'length($0) > 79 { print FNR ": " $0 }' "$scratch/dos.437")
[ -z "$wide" ] || fail "the DOS manual has lines over 79 columns: $wide"

# The installed page: a platform's own lines in the blocks that name it,
# each line of a block without posix behind '.\"|', no other line so.
bad=$(awk 'BEGIN { posix = 1 }
  /^\.\\" \[[a-z ]+\]$/ { names = substr($0, 6, length($0) - 6); posix = names == "all" || index(" " names " ", " posix ") > 0; next }
  { commented = substr($0, 1, 4) == ".\\\"|" }
  posix && commented || !posix && !commented { print FNR ": " $0 }' "$page")
[ -z "$bad" ] || fail "lines of the page marked for the wrong platforms: $bad"
echo "each platform's manual is its own"
