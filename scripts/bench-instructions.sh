#!/usr/bin/env bash
# Counts the instructions one timed call of each named benchmark executes,
# under callgrind: a figure that repeats from run to run where wall time on
# a busy machine does not. Without names, every processing case and its
# floor. Builds and uses the optimised build of scripts/bench.sh (build/bench);
# valgrind comes with scripts/setup.sh --tests.
#
#   scripts/bench-instructions.sh [BM_Name ...]
set -euo pipefail
cd "$(dirname "$0")/.."
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    names=(BM_CopyStereoBlock BM_ProcessNothingPending BM_ProcessStrumInFlight)
    for c in PassThrough16 ChordChange8 Controllers64 Keys16Chords; do names+=("BM_Process$c" "BM_Process${c}Floor"); done
fi
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELA_BUILD_TESTS=OFF -DVELA_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build/bench --target vela_bench >/dev/null
profiles=$(mktemp -d)
trap 'rm -rf "$profiles"' EXIT
printf '%-36s %14s\n' benchmark "instructions"
for name in "${names[@]}"; do
    xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" \
        valgrind --tool=callgrind --callgrind-out-file="$profiles/$name" \
        build/bench/bench/vela_bench --benchmark_filter="^$name(/|\$)" --benchmark_min_time=0.01 >/dev/null 2>&1
    # The timed operation's callers, with its inclusive cost and its calls,
    # stand just above its own line in the caller tree.
    callgrind_annotate --inclusive=yes --tree=caller "$profiles/$name" 2>/dev/null | awk -v name="$name" '
        / < / { gsub(",", "", $1); ir += $1; if (match($0, /\(([0-9,]+)x\)/)) { c = substr($0, RSTART + 1, RLENGTH - 3); gsub(",", "", c); calls += c }; next }
        /\* .*timedOperation/ { if (calls > 0) { printf "%-36s %14.0f\n", name, ir / calls; found = 1 } }
        { ir = 0; calls = 0 }
        END { if (!found) printf "%-36s %14s\n", name, "not run" }'
done
