#!/usr/bin/env bash
# Installs what building and playing need, builds the plug-in and the standalone
# host, installs both for the current user (the bundle in ~/.vst3, where
# VST 3 hosts look for it, and vela-blocks in ~/.local/bin), then starts
# vela-blocks. Extra arguments go to vela-blocks (see vela-blocks --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELA_BUILD_TESTS=OFF -DVELA_BUILD_BENCHMARKS=OFF
cmake --build build/release --target vela_module vela_blocks_host
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/vela.blocks.vst3"
cp -r build/release/vela.blocks.vst3 "$HOME/.vst3/"
echo "Installed $HOME/.vst3/vela.blocks.vst3"
mkdir -p "$HOME/.local/bin"
install -m 755 build/release/vela-blocks "$HOME/.local/bin/vela-blocks"
echo "Installed $HOME/.local/bin/vela-blocks"
# Say how to start it when the shell would not find this copy by its name.
installed="$HOME/.local/bin/vela-blocks"
found=$(command -v vela-blocks || true)
if [ "$found" != "$installed" ]; then
  case ":$PATH:" in
    *":$HOME/.local/bin:"* | *":$HOME/.local/bin/:"*)
      echo "Note: the command 'vela-blocks' starts $found, which comes first on PATH;"
      echo "this one is $installed" ;;
    *)
      if [ -n "$found" ]; then what="starts $found, not this copy"; else what="is not found"; fi
      echo "Note: $HOME/.local/bin is not on PATH, so the command 'vela-blocks' $what."
      echo "Start it as $installed, or add the folder to PATH:"
      echo "  export PATH=\"\$HOME/.local/bin:\$PATH\"   (Debian's ~/.profile does so at the next login)" ;;
  esac
fi

# Without a display there is no window to open: run headless then.
args=("$@")
if [ -z "${DISPLAY:-}" ]; then
  echo "No DISPLAY: starting vela-blocks without its editor window (--no-editor)"
  args=(--no-editor "${args[@]}")
fi
echo "Starting vela-blocks (Ctrl+C ends it)"
exec "$HOME/.local/bin/vela-blocks" "${args[@]}"
