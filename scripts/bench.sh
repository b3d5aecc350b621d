#!/usr/bin/env bash
# Builds and runs the benchmarks in an optimised build and prints each
# measurement as a ratio to its baseline, then the click-to-note latency of
# vela-blocks through JACK.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELA_BUILD_TESTS=OFF -DVELA_BUILD_BENCHMARKS=ON
cmake --build build/bench --target vela_bench vela_latency_bench
# The editor's benchmarks draw through OpenGL: one Xvfb of their own, so
# the figures do not depend on the desktop they are started from.
with_x=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset")
"${with_x[@]}" build/bench/bench/vela_bench "$@"

# The latency needs a JACK server: a private one on the dummy driver at 256
# frames and 48 kHz, started and stopped as scripts/test.sh does (a name of
# its own for this checkout; SIGPIPE ignored so that a client gone first
# cannot kill it while it stops).
export JACK_DEFAULT_SERVER="vela-bench-$(printf %s "$PWD" | cksum | cut -d' ' -f1)"
mkdir -p build
(trap '' PIPE; exec jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256) >build/jackd-bench.log 2>&1 &
jack_pid=$!
stop_jack() {
  kill "$jack_pid" 2>/dev/null || true
  wait "$jack_pid" 2>/dev/null || true
}
trap stop_jack EXIT
jack_wait -w -t 10 >/dev/null
# It drives the editor with real X input.
"${with_x[@]}" build/bench/bench/vela_latency_bench
