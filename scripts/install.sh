#!/usr/bin/env bash
# Installs the build dependencies, builds the plug-in and installs the
# bundle for the current user, where VST 3 hosts look for it (~/.vst3).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELA_BUILD_TESTS=OFF -DVELA_BUILD_BENCHMARKS=OFF
cmake --build build/release --target vela_module
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/vela.blocks.vst3"
cp -r build/release/vela.blocks.vst3 "$HOME/.vst3/"
echo "Installed $HOME/.vst3/vela.blocks.vst3"
