#!/usr/bin/env bash
# scripts/check-layering on a scratch copy of src/, one fault planted at a
# time: a folder-order include, an include cycle, an #if in a portable file,
# the driver reaching the console, a portable file including a platform
# file's header, a twin reaching below its own folder, a folder the order
# does not name. Each must fail the check and be named; the copy as it is
# passes, and so do what the platform files may do.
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

fresh
printf '#include "console/console.h"\n' >>"$scratch/src/driver/table_edits.cpp"
expect_fail "the driver including the console" "src/driver/table_edits.cpp: the driver includes console/"

fresh
printf '#include "files/file_memory.h"\n' >>"$scratch/src/driver/table_edits.cpp"
expect_fail "a portable file including a platform file's header" \
  "src/driver/table_edits.cpp: includes files/file_memory.h, which stands below it"

# A twin reaches its own folder and the portable folders above it; a
# _hosted file is a twin as the others are.
for file in files/file_posix.cpp files/file_buffers_hosted.cpp; do
  fresh
  printf '#include "driver/table_edits.h"\n' >>"$scratch/src/$file"
  expect_fail "the twin $file including a folder below its own" \
    "src/$file: a twin includes driver/table_edits.h, below its own folder"
done

fresh
mkdir "$scratch/src/extras"
printf 'int x;\n' >"$scratch/src/extras/extra.cpp"
expect_fail "a folder the order does not name" "src/extras/extra.cpp: a folder the folder order does not name"

# What the platform files may do: a twin includes its own folder, the
# folders above it and the platform's headers, and holds its #if (a _hosted
# file too); src/dos/ and src/facts/ include any portable header.
fresh
printf '#include "tables/codes.h"\n#include "dos/dos.h"\n#if 1\n#endif\n' >>"$scratch/src/console/terminal_posix.cpp"
printf '#include "tables/codes.h"\n#if 1\n#endif\n' >>"$scratch/src/files/file_buffers_hosted.cpp"
printf '#include "app/startup.h"\n#if 1\n#endif\n' >>"$scratch/src/dos/libc.cpp"
"$scratch/scripts/check-layering" >/dev/null || { echo "FAIL: what a platform file may include, and its #if"; exit 1; }
echo "ok: what a platform file may include, and its #if"
