#!/usr/bin/env bash
# The manual page, as the build fills it in, is clean under mandoc -Tlint,
# groff -ww and man --warnings, with a full date, the build's version, a NAME
# line under 80 bytes and the sections a reader looks for.
# Usage: release_man.sh BUILD-DIR. Exit 77: skipped.
set -euo pipefail
build=$1
page=$build/man/kaltomod.1
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for tool in mandoc groff man; do
  if ! command -v $tool >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/deps test installs it)"
    exit 77
  fi
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

lint=$(mandoc -Tlint -Wall "$page" 2>&1) || true
[ -z "$lint" ] || fail "mandoc -Tlint: $lint"
warnings=$(groff -ww -z -man "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns: $warnings"
rendered=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$rendered" ] || fail "man --warnings: $rendered"

th=$(grep -m1 '^\.TH ' "$page")
[[ $th =~ ^\.TH\ KALTOMOD\ 1\ [0-9]{4}-[0-9]{2}-[0-9]{2}\ \"kaltomod\ $version\"\  ]] ||
  fail "title line: $th (wanted a full date and kaltomod $version)"
name=$(sed -n '/^\.SH NAME$/{n;p;q}' "$page")
[ ${#name} -lt 80 ] || fail "NAME line is ${#name} bytes: $name"
grep -q '^kaltomod \\- ' <<<"$name" || fail "NAME line: $name"

text=$(groff -man -Tutf8 -P-cbou "$page" 2>&1)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "THE MENU" "EXIT STATUS" FILES EXAMPLE "SEE ALSO"; do
  grep -q "^$section\$" <<<"$text" || fail "no section $section"
done
grep -q 'dosbox(1)' <<<"$text" || fail "SEE ALSO lacks dosbox(1)"
echo "manual page clean"
