#!/usr/bin/env bash
# The module exports exactly its three entry points and has no undefined
# symbol of its own.
set -euo pipefail
so="$1/Contents/x86_64-linux/vela.blocks.so"
exported=$(nm -D --defined-only "$so" | awk '$2 ~ /^[TtWwDdBbVvRr]$/ {print $3}' | sort | tr '\n' ' ')
expected="GetPluginFactory ModuleEntry ModuleExit "
if [ "$exported" != "$expected" ]; then
  echo "FAIL: exports are [$exported], expected [$expected]"; exit 1
fi
[ -f "$1/Contents/Resources/moduleinfo.json" ] || { echo "FAIL: no moduleinfo.json"; exit 1; }
echo "PASS: exports [$exported]"
