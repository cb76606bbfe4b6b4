# The manual page for one platform's users: awk -v platform=NAME -f
# packaging/manual.awk kaltomod.1, NAME posix, windows or dos. A line
# '.\" [NAMES]' begins lines for the platforms NAMES only, '.\" [all]' ends
# them. The page as installed on POSIX systems carries the other
# platforms' lines as comments, '.\"|' before each.
BEGIN { keep = 1 }
/^\.\\" \[[a-z ]+\]$/ {
  names = substr($0, 6, length($0) - 6)
  keep = names == "all" || index(" " names " ", " " platform " ") > 0
  next
}
!keep { next }
/^\.\\"\|/ { print substr($0, 5); next }
{ print }
