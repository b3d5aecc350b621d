# Sourced by the package and set-up checks. `package_owners` reads absolute
# paths, one a line, and prints "PACKAGE PATH" for each that a Debian
# package holds. Debian 12 merges /lib into /usr/lib, and dpkg knows a file
# only under the name its package gave it, so /lib/x is tried for /usr/lib/x.
package_owners() {
  local paths found rest
  paths=$(sort -u)
  found=$(dpkg_owners <<<"$paths")
  rest=$(comm -23 <(echo "$paths") <(cut -d' ' -f2 <<<"$found" | sort -u))
  if [ -n "$rest" ]; then
    found+=$'\n'$(sed -n 's|^/usr/|/|p' <<<"$rest" | dpkg_owners | sed 's| | /usr|')
  fi
  sed '/^$/d' <<<"$found"
}

dpkg_owners() {
  xargs -r -d '\n' dpkg-query -S 2>/dev/null | sed -n 's/^\([^:, ]*\).*: \(\/.*\)$/\1 \2/p' || true
}
