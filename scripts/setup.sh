#!/usr/bin/env bash
# Installs the Debian 12 packages vela.blocks needs. Safe to run again:
# apt-get skips what is already installed.
#   scripts/setup.sh           what building and playing need (scripts/install.sh)
#   scripts/setup.sh --tests   also what only the tests and benchmarks need
#                              (scripts/test.sh, scripts/bench.sh)
#   --list                     print the packages of that mode, one a line,
#                              and install nothing
# While another program holds the package manager's lock, it waits for it,
# at most VELA_APT_LOCK_WAIT seconds (300).
set -euo pipefail

tests=
list=
for arg in "$@"; do
  case "$arg" in
    --tests) tests=1 ;;
    --list) list=1 ;;
    *) echo "setup.sh: unknown option '$arg' (--tests, --list)" >&2; exit 2 ;;
  esac
done

# Building the plug-in, the standalone host and the screenshot tool, and
# playing through JACK. The interface font is compiled into the module.
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsfml-dev nlohmann-json3-dev libx11-dev libx11-xcb-dev libxcb1-dev libxcb-shm0-dev libxtst-dev libgl-dev
  fonts-dejavu-core
  jackd2 libjack-jackd2-dev
)
# The tests, the benchmarks and the checks of the test run only.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev valgrind
  clang clang-format
  xvfb xauth xdotool x11-utils
  desktop-file-utils libxml2-utils
  python3-mido python3-gi gir1.2-gtk-3.0
)
# The independent VST 3 scanner comes with the DAW package (hundreds of
# megabytes); the tests need nothing else of it, so none of its recommends.
TEST_PACKAGES_NO_RECOMMENDS=(ardour)

if [ -n "$tests" ]; then
  PACKAGES+=("${TEST_PACKAGES[@]}")
else
  TEST_PACKAGES_NO_RECOMMENDS=()
fi
if [ -n "$list" ]; then
  printf '%s\n' "${PACKAGES[@]}" "${TEST_PACKAGES_NO_RECOMMENDS[@]}"
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi
# Package questions (jackd's real-time prompt, for one) take their defaults.
APT=("${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)

not_installed() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(not_installed "${PACKAGES[@]}")
mapfile -t missing_alone < <(not_installed "${TEST_PACKAGES_NO_RECOMMENDS[@]}")

# On a fresh desktop the system's own updater often holds the package
# manager's lock for a while: apt-get is tried again while a lock is held,
# for at most VELA_APT_LOCK_WAIT seconds in all, saying so once.
lock_wait=${VELA_APT_LOCK_WAIT:-300}
lock_deadline=$((SECONDS + lock_wait))
said_waiting=
apt_get() {
  local errors status
  errors=$(mktemp)
  while :; do
    status=0
    "${APT[@]}" "$@" 2>"$errors" || status=$?
    if [ "$status" -eq 0 ] || ! grep -q 'Could not get lock' "$errors"; then
      cat "$errors" >&2
      rm -f "$errors"
      return "$status"
    fi
    if [ "$SECONDS" -ge "$lock_deadline" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      echo "setup.sh: gave up waiting for the package manager after $lock_wait seconds; run it again once" \
        "the other program is done" >&2
      return "$status"
    fi
    if [ -z "$said_waiting" ]; then
      local limit="$lock_wait seconds"
      [ $((lock_wait % 60)) -eq 0 ] && limit="$((lock_wait / 60)) minutes"
      echo "setup.sh: another program holds the package manager's lock ($(grep -m1 'Could not get lock' "$errors" |
        sed 's/^E: //')); waiting for it, at most $limit" >&2
      said_waiting=1
    fi
    sleep 5
  done
}

if [ "${#missing[@]}" -gt 0 ] || [ "${#missing_alone[@]}" -gt 0 ]; then
  apt_get update -q
  if [ "${#missing[@]}" -gt 0 ]; then
    apt_get install -y -q "${missing[@]}"
  fi
  if [ "${#missing_alone[@]}" -gt 0 ]; then
    apt_get install -y -q --no-install-recommends "${missing_alone[@]}"
  fi
fi
