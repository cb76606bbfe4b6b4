#!/usr/bin/env bash
# scripts/check-layering on a scratch copy of src/, one fault planted at a
# time: a folder-order include, an include cycle, an #if in a portable file.
# Each must fail the check and be named; the copy as it is passes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fresh() {
  rm -rf "$scratch/src" "$scratch/scripts"
  mkdir -p "$scratch/scripts"
  cp -r "$root/src" "$scratch/src"
  cp "$root/scripts/check-layering" "$scratch/scripts/"
}

# expect_fail WHAT TEXT: the check fails, and says TEXT.
expect_fail() {
  local out
  if out=$("$scratch/scripts/check-layering" 2>&1); then
    echo "FAIL: $1: the check passed"
    exit 1
  fi
  grep -qF -- "$2" <<<"$out" || { echo "FAIL: $1: no '$2' in:"; echo "$out"; exit 1; }
  echo "ok: $1"
}

fresh
"$scratch/scripts/check-layering" >/dev/null || { echo "FAIL: the copy as it is fails"; exit 1; }
echo "ok: the copy as it is"

fresh
printf '#include "app/commands.h"\n' >"$scratch/src/tables/new_table.cpp"
expect_fail "an app/ header in a new file of tables/" \
  "src/tables/new_table.cpp: includes app/commands.h, which stands below it"

fresh
printf '#include "tables/font_table.h"\n' >>"$scratch/src/tables/codes.h"
expect_fail "an include cycle" "include cycle: tables/codes -> tables/font_table -> tables/codes"

fresh
printf '#if 0\n#endif\n' >>"$scratch/src/tables/codes.h"
expect_fail "an #if in a portable file" "src/tables/codes.h: #if in a portable file"

# A platform file stands below every portable folder: it may include any
# of them, and hold its #if.
fresh
printf '#include "app/commands.h"\n#if 1\n#endif\n' >>"$scratch/src/console/terminal_posix.cpp"
"$scratch/scripts/check-layering" >/dev/null || { echo "FAIL: a platform file's include and #if"; exit 1; }
echo "ok: a platform file's include and #if"
