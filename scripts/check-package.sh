#!/usr/bin/env bash
# Builds the Debian package as a release would (an optimised build without
# tests, `cpack -G DEB`) and checks it: the bundle, the program, the desktop
# entry with its icon and the man page are in it under /usr; its name and
# version are the project's, which the packaged program also prints; its
# dependencies name the package of every shared library its programs need
# (computed by dpkg-shlibdeps) and resolve on this system; and the
# independent VST 3 scanner reads the bundle where the package puts it,
# with nothing in ~/.vst3. Nothing is installed on this machine.
# Usage: check-package.sh [BUILD_DIR]   (default build/package)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELA_BUILD_TESTS=OFF -DVELA_BUILD_BENCHMARKS=OFF \
  -DVELA_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
rm -f "$build"/vela-blocks_*.deb
(cd "$build" && cpack -G DEB >cpack.log) || { cat "$build/cpack.log"; exit 1; }
deb=$(realpath "$build/vela-blocks_${version}_amd64.deb")
fail() { echo "FAIL ($deb): $*"; exit 1; }
[ -f "$deb" ] || fail "cpack wrote no vela-blocks_${version}_amd64.deb"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -c "$deb" >"$tmp/contents"
bundle=./usr/lib/vst3/vela.blocks.vst3/Contents
for path in $bundle/x86_64-linux/vela.blocks.so $bundle/Resources/moduleinfo.json ./usr/bin/vela-blocks \
            ./usr/share/applications/vela-blocks.desktop ./usr/share/icons/hicolor/scalable/apps/vela-blocks.svg \
            ./usr/share/man/man1/vela-blocks.1.gz; do
  grep -qE " $path\$" "$tmp/contents" || { cat "$tmp/contents"; fail "no $path in the package"; }
done

dpkg-deb -I "$deb" >"$tmp/info"
field() { sed -n "s/^ $1: //p" "$tmp/info"; }
[ "$(field Package)" = vela-blocks ] || fail "the package is named '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "the package's version is '$(field Version)', the project's $version"
depends=$(field Depends)
[ -n "$depends" ] || { cat "$tmp/info"; fail "no Depends: dpkg-shlibdeps did not run"; }
# One name a line, without versions: "a (>= 1), b | c" gives a, b, c.
depend_names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/ //g')
! grep -q -- '-dev$' <<<"$depend_names" || fail "a development package among the dependencies: $depends"

dpkg-deb -x "$deb" "$tmp/root"
got=$("$tmp/root/usr/bin/vela-blocks" --version)
[ "$got" = "vela-blocks $version" ] || fail "the packaged program says '$got'"

# The package that holds each shared library the packaged programs need.
source scripts/package-owners.sh
for elf in "$tmp/root/usr/bin/vela-blocks" "$tmp/root/${bundle#./}/x86_64-linux/vela.blocks.so"; do
  for soname in $(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldconfig -p | awk -v n="$soname" '$1 == n && /x86-64/ && !found {print $NF; found = 1}')
    [ -n "$path" ] || fail "$soname, needed by ${elf#"$tmp/root"}, is not on this system"
    pkg=$(realpath "$path" | package_owners | sed -n '1s/ .*//p')
    [ -n "$pkg" ] || fail "no package holds $path"
    grep -qxF "$pkg" <<<"$depend_names" || fail "Depends lacks $pkg (for $soname): $depends"
  done
done
echo "Depends: $depends"

# The dependencies resolve from what this system has or knows of.
apt-get install -s -q -o Debug::NoLocking=1 "$deb" >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; fail "apt-get cannot install it"; }

# A system-wide layout, an empty home: what a host scanning /usr/lib/vst3 reads.
bash scripts/check-with-ardour-scanner.sh "$tmp/root/usr/lib/vst3/vela.blocks.vst3" "$version.0" >"$tmp/scan.log" ||
  { cat "$tmp/scan.log"; fail "the independent scanner does not read the packaged bundle"; }
echo "PASS: $deb holds the bundle, vela-blocks, its desktop entry, icon and man page, and names its libraries' packages"
