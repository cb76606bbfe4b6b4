#!/usr/bin/env bash
# The manual page formats without a warning and renders with man -l.
# Usage: release_man.sh SOURCE-DIR. Exit 77: skipped.
set -euo pipefail
page=$1/man/kaltomod.1
if ! command -v groff >/dev/null; then
  echo "SKIP: groff is not installed (scripts/deps test installs groff-base)"
  exit 77
fi
warnings=$(groff -ww -z -man "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "FAIL: groff warns:" >&2
  echo "$warnings" >&2
  exit 1
fi
text=$(groff -man -Tutf8 -P-cbou "$page" 2>&1)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "THE MENU" "EXIT STATUS" FILES EXAMPLE; do
  grep -q "^$section\$" <<<"$text" || { echo "FAIL: no section $section" >&2; exit 1; }
done
if command -v man >/dev/null; then
  rendered=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null)
  [ -z "$rendered" ] || { echo "FAIL: man -l: $rendered" >&2; exit 1; }
fi
echo "manual page clean"
