#!/usr/bin/env bash
# The build's preset compiler (tools/embed_presets.cpp) on preset files of
# its own: each bad line fails with FILE:LINE: and what is wrong, in the
# table text reader's words for an entry, nothing written; a good file gives
# the header lines, only the entries that differ from their host code, and
# the lines before its first entry.
# Usage: embed_presets_test.sh EMBED-PRESETS
set -euo pipefail
tool=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
head='# demo: a demonstration; with [brackets] and "quotes"\n# also: dm  demo2 \n# a comment\n\n'

# rejects FILE LINE WHAT: the tool fails on FILE, naming LINE and WHAT, and
# writes nothing.
rejects() {
  rm -f "$tmp/out.cpp"
  if out=$("$tool" "$tmp/out.cpp" "$1" 2>&1); then
    fail "$1 line $2 ('$3') was taken"
  fi
  [[ $out == *"$1:$2: $3"* ]] || fail "line $2, expected '$3': $out"
  [ ! -e "$tmp/out.cpp" ] || fail "line $2 ('$3'): a source was written"
}

# Line 5 of each: what is wrong with it, as the message must say.
while IFS='|' read -r line what; do
  printf "$head%s\n" "$line" >"$tmp/demo.txt"
  rejects "$tmp/demo.txt" 5 "$what"
done <<'CASES'
printr 20 20|unknown word 'printr': not printer or graphics
printer 20|printer needs a host code and a printer code
graphics 1|graphics needs an item and a code
printer 20 20 20|more than an entry on the line
printer 2G 20|bad hex number '2G'
printer 1F 20|host code '1F' outside 20-9F
printer A0 20|host code 'A0' outside 20-9F
printer 20 100|printer code '100' outside 00-FF
graphics A 20|item 'A' outside 0-9
graphics 1 -1|bad hex number '-1'
CASES

# The header lines the tool reads itself.
printf '# wrong: the first line names another preset\n' >"$tmp/demo.txt"
rejects "$tmp/demo.txt" 1 "the first line must be '# demo: what the preset is for'"
: >"$tmp/demo.txt"
rejects "$tmp/demo.txt" 1 "the first line must be '# demo: what the preset is for'"
# The first bad line is the one named.
printf '# demo: d\nprinter 20\nprinter 2G 20\n' >"$tmp/demo.txt"
rejects "$tmp/demo.txt" 2 "printer needs a host code and a printer code"
"$tool" "$tmp/out.cpp" "$tmp/missing.txt" 2>"$tmp/log" && fail "a missing file was taken"
grep -qF "$tmp/missing.txt" "$tmp/log" || fail "missing file: $(cat "$tmp/log")"

# A good file, CR LF line ends, a comment after the entries and a later
# line winning included.
printf "$head%s\r\n" 'printer 20 20   # ; a comment' '	printer 21 00' '# gives up: 7B' >"$tmp/demo.txt"
printf 'printer 21 0041 # later\ngraphics 9 fe\n' >>"$tmp/demo.txt"
printf '# other: a second preset\n' >"$tmp/other.txt"
"$tool" "$tmp/out.cpp" "$tmp/demo.txt" "$tmp/other.txt" || fail "a good file failed"
expect='{"demo", "a demonstration; with [brackets] and \"quotes\"", "dm  demo2", kChanges0, 2,'
grep -qF "$expect" "$tmp/out.cpp" || fail "header lines: $(cat "$tmp/out.cpp")"
grep -qF 'kChanges0[] = {0x141,0x89fe,0};' "$tmp/out.cpp" || fail "entries: $(cat "$tmp/out.cpp")"
grep -qF '{3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,}' "$tmp/out.cpp" || fail "printer mask: $(cat "$tmp/out.cpp")"
grep -qF '{"other", "a second preset", "", kChanges1, 0,' "$tmp/out.cpp" ||
  fail "second preset: $(cat "$tmp/out.cpp")"
grep -qF 'kPresetCount = 2;' "$tmp/out.cpp" || fail "count: $(cat "$tmp/out.cpp")"
# A file that already holds the source is left as it is.
touch -d @0 "$tmp/out.cpp"
"$tool" "$tmp/out.cpp" "$tmp/demo.txt" "$tmp/other.txt" || fail "the second run failed"
[ "$(stat -c %Y "$tmp/out.cpp")" = 0 ] || fail "an unchanged source was written again"
# The lines before the first entry: the first made again from its fields,
# the others from the pool, each once.
grep -qF '{3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,}, "\x1\x2\x3\x4"}' "$tmp/out.cpp" || fail "header: $(cat "$tmp/out.cpp")"
grep -qF '{0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,}, "\x1"}' "$tmp/out.cpp" || fail "second header: $(cat "$tmp/out.cpp")"
tr -d '\n' <"$tmp/out.cpp" | grep -qF 'kPresetHeaderLines[] = {    "# also: dm  demo2 ",    "# a comment",    "",    nullptr};' ||
  fail "header lines: $(cat "$tmp/out.cpp")"
echo "ok"
