#!/usr/bin/env bash
# The set-up script's two modes, as printed by `setup.sh --list`:
# - the plain mode (what scripts/install.sh runs) leaves out the DAW whose
#   scanner only the tests use, and every other test-only package;
# - --tests keeps every package of the plain mode;
# - the plain mode is enough to build: every file outside the source and
#   build folders that a build without tests read (the compiler, headers,
#   libraries, CMake modules, the font) comes from a package of that list
#   or one it depends on.
# Usage: check-setup-modes.sh BUILD_DIR   (a Ninja build with tests and
#                                          benchmarks off, e.g. build/package)
set -euo pipefail
build=$(realpath "$1")
cd "$(dirname "$0")/.."
source scripts/package-owners.sh
fail() { echo "FAIL: $*"; exit 1; }

plain=$(bash scripts/setup.sh --list | sort -u)
with_tests=$(bash scripts/setup.sh --list --tests | sort -u)
[ -n "$plain" ] || fail "setup.sh --list printed nothing"
for test_only in ardour clang clang-format googletest libgtest-dev libbenchmark-dev xvfb xdotool; do
  grep -qxF "$test_only" <<<"$plain" && fail "setup.sh installs $test_only, which only the tests need"
  grep -qxF "$test_only" <<<"$with_tests" || fail "setup.sh --tests does not install $test_only"
done
dropped=$(comm -23 <(echo "$plain") <(echo "$with_tests"))
[ -z "$dropped" ] || fail "setup.sh --tests leaves out $dropped"

grep -q '^CMAKE_BUILD_TYPE' "$build/CMakeCache.txt" || fail "$build is no CMake build"
grep -qx 'VELA_BUILD_TESTS:BOOL=OFF' "$build/CMakeCache.txt" && grep -qx 'VELA_BUILD_BENCHMARKS:BOOL=OFF' "$build/CMakeCache.txt" ||
  fail "$build builds tests or benchmarks"

# Every file the build read from the system: named in the build files
# (tools, libraries, CMake modules, the font) or found by the compiler
# (headers, from Ninja's dependency log), and the tools CMake found.
files=$(
  {
    grep -ho '/usr/[^ :$|"]*' "$build/build.ninja" "$build/CMakeFiles/rules.ninja"
    ninja -C "$build" -t deps | sed -n 's/^ *\(\/usr\/.*\)/\1/p'
    sed -n 's/^\(CMAKE_CXX_COMPILER\|PKG_CONFIG_EXECUTABLE\):[A-Z]*=//p' "$build/CMakeCache.txt"
  } | sort -u | while read -r f; do [ -f "$f" ] && realpath "$f"; done | sort -u
)
[ "$(wc -l <<<"$files")" -gt 100 ] || fail "found only $(wc -l <<<"$files") system files used by $build"

# Their packages.
found=$(package_owners <<<"$files")
rest=$(comm -23 <(echo "$files") <(cut -d' ' -f2 <<<"$found" | sort -u))
[ -z "$rest" ] || fail "files of no package used by the build: $(echo $rest)"
owners=$(cut -d' ' -f1 <<<"$found" | sort -u)

# The plain mode's packages and everything they depend on.
mapfile -t plain_list <<<"$plain"
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
            --no-enhances "${plain_list[@]}" | sed -n 's/^\([a-z0-9][^ :]*\).*/\1/p' | sort -u)
# Essential packages are on every Debian system.
essential=$(dpkg-query -W -f='${Package} ${Essential}\n' | awk '$2 == "yes" {print $1}')
missing=$(comm -23 <(echo "$owners") <(sort -u <<<"$closure"$'\n'"$essential"))
[ -z "$missing" ] || fail "the build needs $(echo $missing), which setup.sh does not install"
echo "PASS: setup.sh installs $(wc -l <<<"$plain") packages ($(wc -l <<<"$with_tests") with --tests), enough for" \
     "the $(wc -l <<<"$files") system files the build used, from $(wc -l <<<"$owners") packages"
