#!/usr/bin/env bash
# cmake --install into a scratch prefix; the installed program runs a
# session and its manual page is the one in the tree.
# Usage: release_install.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$1 source=$2
. "$source/tests/release_common.sh"

cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" ||
  fail "cmake --install: $(cat "$scratch/install.log")"
bin="$scratch/prefix/bin/kaltomod"
page="$scratch/prefix/share/man/man1/kaltomod.1"
[ -x "$bin" ] || fail "no $bin"
[ -f "$page" ] || fail "no $page"
cmp -s "$page" "$source/man/kaltomod.1" || fail "the installed manual page differs"
[ "$("$bin" --version)" = "kaltomod 3.1" ] || fail "installed --version"
quit_session "$bin"
echo "installed kaltomod runs; manual page in place"
