#!/usr/bin/env bash
# Every presets/NAME.txt is a built-in preset, listed by its "# order: N":
# a configure of a scratch copy of the project stops, naming the file, when
# one has no such line or two have the same N; the copy as it is
# configures, and a preset file added, later too, is built in where its N
# puts it.
# Usage: preset_list_test.sh SOURCE-DIR
set -euo pipefail
src=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

fresh() {
  rm -rf "$scratch/src" "$scratch/build"
  mkdir -p "$scratch/src"
  cp -r "$src/CMakeLists.txt" "$src/cmake" "$src/presets" "$src/src" "$src/tools" "$scratch/src/"
}

# The build's own tools alone: the presets are looked at before anything else.
configure() {
  cmake -S "$scratch/src" -B "$scratch/build" -DKALTOMOD_HOST_TOOLS_ONLY=ON 2>&1
}

# A copy of latin1 as NAME with "# order: N".
add() {
  sed -e "1s/^# latin1:/# $1:/" -e '/^# also:/d' -e "s/^# order: .*/# order: $2/" \
    "$scratch/src/presets/latin1.txt" >"$scratch/src/presets/$1.txt"
}

fresh
configure >/dev/null || fail "the copy as it is does not configure"

fresh
sed '/^# order:/d' "$src/presets/roman8.txt" >"$scratch/src/presets/roman8.txt"
if out=$(configure); then fail "a preset without its order was taken"; fi
[[ $out == *"presets/roman8.txt needs one line '# order: N' after its entries"* ]] || fail "not named: $out"

fresh
add my-printer 20
if out=$(configure); then fail "two presets of one order were taken"; fi
[[ $out == *"presets/"*".txt and presets/"*".txt have the same '# order: 20'"* ]] || fail "not named: $out"
[[ $out == *my-printer* && $out == *roman8* ]] || fail "not both named: $out"

# A preset added after the configure is built in by the next build, where
# its order puts it.
fresh
configure >/dev/null
add late 25
cmake --build "$scratch/build" --target kaltomod_preset_data >/dev/null 2>&1 || fail "a preset added later stopped the build"
names=$(grep -o '^    {"[a-z0-9-]*", "' "$scratch/build/generated/preset_data.cpp" | cut -d'"' -f2 | tr '\n' ' ')
[[ $names == "cp437 roman8 late latin1 "* ]] || fail "not in its place: $names"
echo "ok"
