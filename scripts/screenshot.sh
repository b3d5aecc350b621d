#!/usr/bin/env bash
# Regenerates docs/editor.png: the editor at its default size with a chord
# just played, on an X server of its own.
#   scripts/screenshot.sh [BUILD_DIR]   (default build/dev)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S . -B "$build" -G Ninja -DVELA_BUILD_BENCHMARKS=OFF
fi
cmake --build "$build" -j 8 --target vela_editor_screenshot
mkdir -p docs
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  "$build/hosts/vela-editor-screenshot" "$build/vela.blocks.vst3" docs/editor.png
echo "wrote docs/editor.png"
