#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmarks need on Debian 12.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi
# Package questions (jackd's real-time prompt, for one) take their defaults.
APT=("${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsfml-dev nlohmann-json3-dev libx11-dev libx11-xcb-dev libxcb1-dev libxtst-dev libgl-dev
  fonts-dejavu-core
  xvfb xauth xdotool x11-utils
  jackd2 libjack-jackd2-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The independent VST 3 scanner comes with the DAW package; its recommends are not needed.
dpkg-query -W -f='${Status}' ardour 2>/dev/null | grep -q "install ok installed" || need_ardour=1

if [ "${#missing[@]}" -gt 0 ] || [ -n "${need_ardour:-}" ]; then
  "${APT[@]}" update -q
  if [ "${#missing[@]}" -gt 0 ]; then
    "${APT[@]}" install -y -q "${missing[@]}"
  fi
  if [ -n "${need_ardour:-}" ]; then
    "${APT[@]}" install -y -q --no-install-recommends ardour
  fi
fi
