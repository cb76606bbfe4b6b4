#!/usr/bin/env bash
# Builds the Debian package with cpack, checks its control fields, unpacks
# it into a scratch root and runs the unpacked program.
# Usage: release_package.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$1 source=$2
. "$source/tests/release_common.sh"

(cd "$build" && cpack -G DEB -B "$scratch/pkg") >"$scratch/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$scratch/cpack.log")"
debs=("$scratch"/pkg/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kaltomod ] || fail "Package: $(field Package)"
version=$("$build/kaltomod" --version | head -n 1)
[ "$(field Version)" = "${version#kaltomod }" ] || fail "Version: $(field Version), program: $version"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[[ "$(field Depends)" =~ (^|, )libc6( |,|$) ]] || fail "Depends lacks libc6: $(field Depends)"
[ -n "$(field Description)" ] || fail "no Description"

dpkg-deb -x "$deb" "$scratch/root"
for file in usr/share/man/man1/kaltomod.1.gz usr/share/doc/kaltomod/copyright \
  usr/share/doc/kaltomod/changelog.gz usr/share/bash-completion/completions/kaltomod; do
  [ -f "$scratch/root/$file" ] || fail "no $file in the package"
done
# The changelog's latest entry is of this version.
top=$(zcat "$scratch/root/usr/share/doc/kaltomod/changelog.gz" | head -n 1)
[[ $top == "kaltomod ($(field Version)) "* ]] || fail "changelog starts: $top"
quit_session "$scratch/root/usr/bin/kaltomod"
echo "package $(basename "$deb") unpacks and runs"
