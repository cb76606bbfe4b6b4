#!/usr/bin/env bash
# cmake --install into a scratch prefix; the installed program runs a
# session and its manual page is the one in the tree.
# Usage: release_install.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$1 source=$2
. "$source/tests/release_common.sh"

cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" ||
  fail "cmake --install: $(cat "$scratch/install.log")"
prefix=$scratch/prefix
bin=$prefix/bin/kaltomod
page=$prefix/share/man/man1/kaltomod.1.gz
[ -x "$bin" ] || fail "no $bin"
[ -f "$page" ] || fail "no $page"
zcat "$page" | cmp -s - "$build/man/kaltomod.1" || fail "the installed manual page differs"
for file in share/doc/kaltomod/copyright share/doc/kaltomod/changelog.gz \
  share/bash-completion/completions/kaltomod; do
  [ -f "$prefix/$file" ] || fail "no $file installed"
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$("$bin" --version | head -n 1)" = "kaltomod $version" ] || fail "installed --version"
quit_session "$bin"
echo "installed kaltomod runs; manual page in place"
