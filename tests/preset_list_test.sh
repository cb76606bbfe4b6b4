#!/usr/bin/env bash
# cmake/preset_list.cmake is the one list of the presets: a configure of a
# scratch copy of the project stops, naming the file, when presets/ holds a
# table file the list lacks or the list names a file that is not there; the
# copy as it is configures.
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

fresh
configure >/dev/null || fail "the copy as it is does not configure"

fresh
cp "$scratch/src/presets/latin1.txt" "$scratch/src/presets/my-printer.txt"
if out=$(configure); then fail "a table file the list lacks was taken"; fi
[[ $out == *"presets/my-printer.txt is not in cmake/preset_list.cmake"* ]] || fail "not named: $out"

fresh
rm "$scratch/src/presets/roman8.txt"
if out=$(configure); then fail "a listed file that is not there was taken"; fi
[[ $out == *"cmake/preset_list.cmake names presets/roman8.txt, which is not there"* ]] ||
  fail "not named: $out"

# A file added after the configure stops the next build: the build looks
# again.
fresh
configure >/dev/null
cp "$scratch/src/presets/latin1.txt" "$scratch/src/presets/late.txt"
if out=$(cmake --build "$scratch/build" 2>&1); then fail "a file added later was taken by the build"; fi
[[ $out == *"presets/late.txt is not in cmake/preset_list.cmake"* ]] || fail "not named by the build: $out"
echo "ok"
