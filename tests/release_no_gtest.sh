#!/usr/bin/env bash
# The plain build works without GoogleTest: configure says in one line that
# the tests are off, and kaltomod builds.
# Usage: release_no_gtest.sh SOURCE-DIR
set -euo pipefail
source=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kaltomod-no-gtest-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# As if GoogleTest were not installed; BUILD_TESTING is left at its default.
cmake -S "$source" -B "$scratch" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  >"$scratch/out.log" 2>"$scratch/err.log" || fail "configure: $(cat "$scratch/err.log")"
notice=$(grep -v '^$' "$scratch/err.log" || true)
[ "$notice" = "GoogleTest not found: tests are off (scripts/deps test installs it)" ] ||
  fail "configure says on standard error: $notice"
cmake --build "$scratch" -j 2 --target kaltomod >"$scratch/build.log" 2>&1 ||
  fail "build: $(tail -n 20 "$scratch/build.log")"
"$scratch/kaltomod" --version >/dev/null || fail "the built kaltomod does not run"
echo "builds without GoogleTest, tests off"
