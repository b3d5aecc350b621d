#!/usr/bin/env bash
# Builds and runs the benchmarks in an optimised build and prints each
# measurement as a ratio to its baseline.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELA_BUILD_TESTS=OFF -DVELA_BUILD_BENCHMARKS=ON
cmake --build build/bench --target vela_bench vela_latency_bench
build/bench/bench/vela_bench "$@"
# The click-to-note latency drives the editor with real X input: one Xvfb.
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" build/bench/bench/vela_latency_bench
