#!/usr/bin/env bash
# Builds and runs the benchmarks in an optimised build and prints each
# measurement as a ratio to its baseline, then the click-to-note latency of
# vela-blocks through JACK. scripts/bench-instructions.sh counts instructions
# per timed call instead, for comparing changes on a busy machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELA_BUILD_TESTS=OFF -DVELA_BUILD_BENCHMARKS=ON
cmake --build build/bench --target vela_bench vela_latency_bench
# The editor's benchmarks draw through OpenGL: one Xvfb of their own, so
# the figures do not depend on the desktop they are started from.
with_x=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset")
"${with_x[@]}" build/bench/bench/vela_bench "$@"

# The latency needs a JACK server: a private one on the dummy driver at 256
# frames and 48 kHz, as for the tests.
source scripts/private-jack.sh
start_private_jack bench
# It drives the editor with real X input. vela-blocks keeps its settings
# at exit: a configuration folder of its own leaves the user's untouched.
config_home=$(mktemp -d)
trap 'rm -rf "$config_home"; stop_private_jack' EXIT
XDG_CONFIG_HOME=$config_home "${with_x[@]}" build/bench/bench/vela_latency_bench
