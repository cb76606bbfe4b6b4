#!/usr/bin/env bash
# cmake/embed_presets.cmake on preset files of its own: each bad line fails
# with FILE:LINE: and what is wrong, nothing written; a good file gives the
# header lines and only the entries that differ from their host code.
# Usage: embed_presets_test.sh CMAKE SOURCE-DIR
set -euo pipefail
cmake=$1
script=$2/cmake/embed_presets.cmake
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
head='# demo: a demonstration; with [brackets] and "quotes"\n# also: dm  demo2 \n# a comment\n\n'

# Line 5 of each: what is wrong with it, as the message must say.
while IFS='|' read -r line what; do
  printf "$head%s\n" "$line" >"$tmp/demo.txt"
  rm -f "$tmp/out.cpp"
  if out=$("$cmake" -DOUTPUT="$tmp/out.cpp" -DPRESETS="$tmp/demo.txt" -P "$script" 2>&1); then
    fail "'$line' was taken"
  fi
  out=$(printf '%s' "$out" | tr -s ' \n' '  ')
  [[ $out == *"$tmp/demo.txt:5: $what"* ]] || fail "'$line': $out"
  [ ! -e "$tmp/out.cpp" ] || fail "'$line': a source was written"
done <<'CASES'
printr 20 20|not 'printer HOST CODE', 'graphics ITEM CODE', a comment or blank: 'printr 20 20'
printer 20|not 'printer HOST CODE'
printer 20 20 20|not 'printer HOST CODE'
printer 2G 20|bad hex number in 'printer 2G 20'
printer 1F 20|host code outside 20-9F in 'printer 1F 20'
printer A0 20|host code outside 20-9F
printer 20 100|code outside 00-FF in 'printer 20 100'
graphics A 20|item outside 0-9 in 'graphics A 20'
graphics 1 -1|bad hex number
CASES

printf '# wrong: the first line names another preset\n' >"$tmp/demo.txt"
"$cmake" -DOUTPUT="$tmp/out.cpp" -DPRESETS="$tmp/demo.txt" -P "$script" >"$tmp/log" 2>&1 &&
  fail "a first line naming another preset was taken"
[[ $(tr -s ' \n' '  ' <"$tmp/log") == *"demo.txt:1: the first line must be '# demo: what the preset is for'"* ]] ||
  fail "first line: $(cat "$tmp/log")"

# A good file, CR LF line ends and a later line winning included.
printf "$head%s\r\n" 'printer 20 20   # ; a comment' '	printer 21 00' >"$tmp/demo.txt"
printf 'printer 21 0041 # later\ngraphics 9 fe\n' >>"$tmp/demo.txt"
"$cmake" -DOUTPUT="$tmp/out.cpp" -DPRESETS="$tmp/demo.txt" -P "$script" ||
  fail "a good file failed"
expect='{"demo", "a demonstration; with [brackets] and \"quotes\"", "dm  demo2", kChanges0, 2,'
grep -qF "$expect" "$tmp/out.cpp" || fail "header lines: $(cat "$tmp/out.cpp")"
grep -qF 'kChanges0[] = {0x141,0x89fe,0};' "$tmp/out.cpp" || fail "entries: $(cat "$tmp/out.cpp")"
grep -qF '{3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,}' "$tmp/out.cpp" || fail "printer mask: $(cat "$tmp/out.cpp")"
grep -qF 'kPresetCount = 1;' "$tmp/out.cpp" || fail "count: $(cat "$tmp/out.cpp")"
echo "ok"
