#!/usr/bin/env bash
# The build's preset compiler (tools/embed_presets.cpp) on preset files of
# its own: each bad line fails with FILE:LINE: and what is wrong, in the
# table text reader's words for an entry, nothing written; a good file gives
# the header lines, only the entries that differ from their host code, and
# the lines before its first entry.
# What a printer set prints and its commands, from the lines after the
# entries, go into the program's tables; the lists of the manual and the
# Windows README.txt are made from the presets, a new one included.
# Usage: embed_presets_test.sh EMBED-PRESETS SOURCE-DIR
set -euo pipefail
tool=$1
src=$2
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
# What a set prints and its commands: lines after the entries; line 6 of
# each is bad.
entry='printer 20 20\n'
while IFS='%' read -r line what; do
  printf "$head$entry%s\n" "$line" >"$tmp/demo.txt"
  rejects "$tmp/demo.txt" 6 "$what"
done <<'CASES'
# prints 1F: x%bad code '1F': 20 to FF
# prints 7E: ~ x%a code past 7E or FF: 7F is a control code
# prints FF: x y%a code past 7E or FF: 7F is a control code
# prints 80: xy%bad character 'xy': one character, U+XXXX, control or nothing
# prints 80: U+001F%bad character 'U+001F': one character, U+XXXX, control or nothing
# prints 80 x%no ':' after 'prints ...'
# dm prints 80 x%no ':' after 'prints ...'
# select epson: ESC R 300%bad command 'ESC R 300': ESC and its characters, then numbers 0-255, at most 15 bytes
# select epson: ESC @ |%bad command 'ESC @ |': ESC and its characters, then numbers 0-255, at most 15 bytes
# select pcl: ESC ( 1 0 U 1 2 3 4 5 6 7 8 9 10 11%bad command 'ESC ( 1 0 U 1 2 3 4 5 6 7 8 9 10 11': ESC and its characters, then numbers 0-255, at most 15 bytes
# select alone: hp%select alone: epson or pcl
# select dot: ESC x%select epson, pcl or alone, not 'dot'
CASES
printf '# demo: d\n# prints 80: x\nprinter 20 20\n' >"$tmp/demo.txt"
rejects "$tmp/demo.txt" 2 "a line of what the set prints or its commands before the entries"
printf '# demo: d\n# manual: {names}\nprinter 20 20\n' >"$tmp/demo.txt"
rejects "$tmp/demo.txt" 2 "a line '# manual: ...' before the entries"
printf '# demo: d\ngraphics 1 20\n# prints 80: x\n' >"$tmp/demo.txt"
rejects "$tmp/demo.txt" 3 "what a set prints, in a preset that is no printer set"

# A good one: the set and each alias (dm, demo2) its own; the commands as
# length, reset length and bytes.
printf "$head$entry%s\n" '# prints 40: à U+00A0 control nothing' '# select epson: ESC @ | ESC R 2' \
  '# dm prints 80: ₧' '# dm select pcl: ESC ( 1 0 U' '# dm select epson: ESC ( t 3 0 1 1 0' '# dm select alone: pcl' \
  '# demo2 prints A0: ¡' '# demo2 select alone: epson' >"$tmp/demo.txt"
"$tool" "$tmp/out.cpp" "$tmp/demo.txt" || fail "printed lines were refused"
out=$(tr -d '\n' <"$tmp/out.cpp")
# (an alias is a set of its own: nothing of its preset's lines)
[[ $out == *'kPrintedPatches[] = {0x40,0xe0,0x0,0x41,0xa0,0x0,0x42,0x0,0x0,0x43,0xff,0xff,0x80,0xa7,0x20,0xa0,0xa1,0x0,0};'* ]] ||
  fail "what the sets print: $out"
[[ $out == *'kPrinterCommands[] = {5,0x2,0x1b,0x40,0x1b,0x52,0x2,8,0x0,0x1b,0x28,0x74,0x3,0x0,0x1,0x1,0x0,5,0x0,0x1b,0x28,0x31,0x30,0x55,0};'* ]] ||
  fail "the commands: $out"
[[ $out == *'{"demo", 255, 4, 0, 0, 65535, 0},    {"dm", 255, 1, 4, 7, 17, 2},    {"demo2", 255, 1, 5, 65535, 65535, 1},    {nullptr, 0, 0, 0, 0, 0, 0}};const int kPrintedSetCount = 3;'* ]] ||
  fail "the sets: $out"
# A table of 80-FF is shared: a second set that differs at one code is
# that table and the one code.
printf '# one: o\nprinter 20 20\n' >"$tmp/one.txt"
for r in 8 9 A B C D E F; do printf '# prints %s0: %s\n' $r "$(printf 'x %.0s' {1..16})" >>"$tmp/one.txt"; done
sed -e 's/^# one: o/# two: t/' -e 's/^# prints F0: x/# prints F0: y/' "$tmp/one.txt" >"$tmp/two.txt"
"$tool" "$tmp/out.cpp" "$tmp/one.txt" "$tmp/two.txt" || fail "shared tables were refused"
out=$(tr -d '\n' <"$tmp/out.cpp")
[[ $out == *'{"one", 0, 0, 0, 65535, 65535, 0},    {"two", 0, 1, 0, 65535, 65535, 0},'* ]] || fail "shared: $out"
[[ $out == *'kPrintedPatches[] = {0xf0,0x79,0x0,0};'* ]] || fail "shared patch: $out"
[ "$(grep -o '0x78,' "$tmp/out.cpp" | wc -l)" = 128 ] || fail "one table: $out"

# The lists of the manual and README.txt from the real presets, in the
# build's order, and one more: every printer preset's name (and alias)
# bold in the manual's, every name and alias in README.txt's.
files=()
for name in $(grep -H '^# order: ' "$src"/presets/*.txt | sed 's/^\(.*\):# order: \(.*\)$/\2 \1/' | sort -n | cut -d' ' -f2); do
  files+=("$name")
done
mkdir -p "$tmp/more"
sed -e '1s/^# latin1:/# latin9:/' -e 's/^# also: cp1252/# also: cp8859/' -e '/^# manual:/d' -e '/^# README.txt:/d' \
  "$src/presets/latin1.txt" >"$tmp/more/latin9.txt"
files+=("$tmp/more/latin9.txt")
"$tool" --list manual "$src/man/kaltomod.1.in" "$tmp/manual" "${files[@]}" || fail "the manual's list"
"$tool" --list text "$src/packaging/windows/README.txt" "$tmp/readme" "${files[@]}" || fail "README.txt's list"
grep -q 'from presets/\|{presets}' "$tmp/manual" "$tmp/readme" && fail "a marker is left"
for f in "${files[@]}"; do
  name=$(basename "$f" .txt)
  aliases=$(sed -n 's/^# also://p' "$f")
  for n in $name $aliases; do
    tr '\n' ' ' <"$tmp/readme" | grep -qE "(^|[ (])$n[,);.]* " || fail "README.txt's list lacks $n"
    if grep -q '^printer ' "$f"; then
      grep -qxE "\.BR? ${n//-/\\\\-}( [,;.)]+)?" "$tmp/manual" || fail "the manual's list lacks $n"
    fi
  done
done
# The new one last: after the rest, ", and", and its alias only with it.
tr '\n' ' ' <"$tmp/readme" | grep -qF 'graphics-ibm and graphics-ascii for the screen graphics, and latin9 (also cp8859). ' ||
  fail "README.txt: $(grep -A3 'The presets are' "$tmp/readme")"
sed -n '/^The printer sets are/,/^A printer set sets/p' "$tmp/manual" | tr '\n' '|' |
  grep -qF '.BR epson\-latin\-america ,|and|.B latin9|(also|.BR cp8859 ).|' || fail "the manual: $(grep -B3 '^A printer set sets' "$tmp/manual")"
echo "ok"
