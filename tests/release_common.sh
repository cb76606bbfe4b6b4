# Shared by the install and package tests: a sample driver in a scratch
# directory and a Q session run by a given kaltomod binary.
# Needs: $build (the build directory).

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kaltomod-release-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# quit_session BINARY: runs BINARY to the menu and out with Q on a fresh
# sample driver; the output must be the build's own, byte for byte, and end
# at the echoed Q, the file untouched.
quit_session() {
  local bin=$1 dir="$scratch/session"
  rm -rf "$dir" && mkdir -p "$dir"
  "$build/make_sample_driver" "$dir/KALTO3.COD"
  cp "$dir/KALTO3.COD" "$scratch/before"
  local status=0
  printf Q | "$bin" "$dir" >"$scratch/out" 2>"$scratch/err" || status=$?
  [ "$status" = 0 ] || fail "$bin: exit status $status after Q"
  [ ! -s "$scratch/err" ] || fail "$bin wrote to standard error: $(cat "$scratch/err")"
  printf Q | "$build/kaltomod" "$dir" >"$scratch/expected" 2>/dev/null
  cmp -s "$scratch/out" "$scratch/expected" || fail "$bin: output differs from the build's"
  grep -qxF "Modifying ${dir^^}\\KALTO3.COD:" "$scratch/out" || fail "$bin: no heading"
  tail -c 20 "$scratch/out" | cmp -s - <(printf 'Enter selection: Q\n\n') ||
    fail "$bin: the run does not end at the echoed Q"
  cmp -s "$dir/KALTO3.COD" "$scratch/before" || fail "$bin changed the driver file on Q"
}
