#!/usr/bin/env bash
# The bash completion file: options as the program's --help lists them,
# directories for the directory argument, files (and preset names, when the
# program has --presets) after --apply and --printer.
# Usage: release_completion.sh KALTOMOD SOURCE-DIR. Exit 77: skipped.
set -euo pipefail
kaltomod=$1 source=$2
helpers=/usr/share/bash-completion/bash_completion
if [ ! -f "$helpers" ]; then
  echo "SKIP: bash-completion is not installed (scripts/deps test installs it)"
  exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kaltomod-completion-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mkdir -p "$scratch/bin" "$scratch/cwd/kalto" "$scratch/cwd/other"
touch "$scratch/cwd/table.txt"
# A program that has --presets, for the names: one name, then its
# description, per line.
cat >"$scratch/bin/with-presets" <<'STUB'
#!/bin/sh
case $1 in
  --help) echo "  kaltomod --apply FILE|NAME, --printer NAME, --presets" ;;
  --presets) printf 'cp437   IBM PC code page 437\nroman8  HP Roman-8\n' ;;
esac
STUB
chmod +x "$scratch/bin/with-presets"

# complete PROGRAM WORD...: what bash offers for the last word.
complete_words() {
  (
    cd "$scratch/cwd"
    # shellcheck disable=SC1090
    . "$helpers"
    . "$source/packaging/bash-completion/kaltomod"
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _kaltomod "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
  )
}
expect() { # EXPECTED PROGRAM WORD...
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  [ "$got" = "$want" ] || fail "completing '$*': got '$got', wanted '$want'"
}

expect "--help --version " "$kaltomod" --
expect "--version " "$kaltomod" --ve
expect "kalto other " "$kaltomod" ""
expect "kalto " "$kaltomod" ka
# This program has no --presets: after --apply only files, and no error.
[ -n "$("$kaltomod" --help | grep -e --apply || true)" ] ||
  expect "kalto other table.txt " "$kaltomod" --apply ""
expect "cp437 kalto other roman8 table.txt " "$scratch/bin/with-presets" --apply ""
expect "roman8 " "$scratch/bin/with-presets" --printer ro
expect "--presets --printer " "$scratch/bin/with-presets" --p
echo "completion offers options, directories, files and preset names"
