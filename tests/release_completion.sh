#!/usr/bin/env bash
# The bash completion file: options as the program's --help lists them,
# directories for the directory argument, files (and preset names and
# aliases, when the program has --presets) after --apply, preset names after
# --printer and --presets.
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

# complete PROGRAM WORD...: what bash offers for the last word ("=" as a
# word of its own, as bash splits "--printer=ep").
complete_words() {
  (
    cd "$scratch/cwd"
    # shellcheck disable=SC1090
    . "$helpers"
    . "$source/packaging/bash-completion/kaltomod"
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    # A "=" word stands as bash split it, with no blank either side.
    COMP_LINE="$*"
    COMP_LINE=${COMP_LINE// = /=}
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

all_options=$("$kaltomod" --help | grep -o -- '--[a-z][a-z-]*' | sort -u | tr '\n' ' ')
case $all_options in *--apply*--presets*) ;; *) fail "--help lists no --apply or --presets: $all_options" ;; esac
expect "$all_options" "$kaltomod" --
expect "--version " "$kaltomod" --ve
expect "kalto other " "$kaltomod" ""
expect "kalto " "$kaltomod" ka
# --export takes no value: a directory follows it.
expect "kalto other " "$kaltomod" --export ""
# After --apply: files and every preset; after --printer: printer sets only.
applied=$(complete_words "$kaltomod" --apply "")
for want in table.txt kalto cp437 epson-germany graphics-ibm; do
  case " $applied" in *" $want "*) ;; *) fail "--apply offers no $want: $applied" ;; esac
done
expect "roman8 " "$kaltomod" --printer ro
expect " " "$kaltomod" --printer graph  # (nothing offered)
# The aliases too, wherever a preset is named.
expect "cp850 cp858 cp865 " "$kaltomod" --printer cp8
expect "cp1252 " "$kaltomod" --printer cp1
expect "cp1252 " "$kaltomod" --apply cp12
expect "epson-germany " "$kaltomod" --presets epson-g
expect "graphics-ascii graphics-ibm " "$kaltomod" --presets gr
# The "=" forms, as bash splits them: "--printer", "=", "ep".
expect "epson-germany " "$kaltomod" --printer = epson-g
expect "cp850 cp858 cp865 " "$kaltomod" --show --printer = cp8
expect "epson pcl " "$kaltomod" --test-page --select = ""
expect "pcl " "$kaltomod" --select = p
expect "kalto other " "$kaltomod" --select ""
expect "kalto other table.txt " "$kaltomod" --output ""
expect "table.txt " "$kaltomod" --output = t
# A program without --presets: after --apply only files, and no error.
cat >"$scratch/bin/without-presets" <<'STUB'
#!/bin/sh
case $1 in
  --help) echo "  kaltomod --apply FILE" ;;
esac
STUB
chmod +x "$scratch/bin/without-presets"
expect "kalto other table.txt " "$scratch/bin/without-presets" --apply ""
echo "completion offers options, directories, files, preset names and aliases"
