#!/usr/bin/env bash
# Installs the dependencies, then builds and runs every test four times:
# a normal build (with the independent host check and the install into a
# prefix), the same with Clang, an AddressSanitizer + UndefinedBehaviorSanitizer
# build, and a ThreadSanitizer build of the tests where two threads meet.
# Then it builds and checks the Debian package and the set-up script's
# package lists. Every build treats warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
jobs=$(nproc)
# Editor tests draw through OpenGL on a real X server: one Xvfb for the run.
# xvfb-run picks a free display number and stops the server afterwards;
# -noreset keeps the server from resetting (and refusing connections for a
# moment) whenever its last client leaves between two test processes.
with_x=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset")

# The standalone host's tests need a JACK server: a private one on the dummy
# driver, under a name of its own so that it cannot meet a user's server.
source scripts/private-jack.sh
start_private_jack test

echo "== formatting"
bash scripts/check-format.sh

echo "== normal build"
cmake -S . -B build/test -G Ninja -DVELA_BUILD_BENCHMARKS=OFF -DVELA_WERROR=ON
cmake --build build/test -j "$jobs"
"${with_x[@]}" ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 300

echo "== clang build"
# Optimised, with the benchmarks, so that Clang sees all the code at -O3.
cmake -S . -B build/clang -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DVELA_WERROR=ON
cmake --build build/clang -j "$jobs"
"${with_x[@]}" ctest --test-dir build/clang -j "$jobs" --output-on-failure --timeout 300

echo "== address and undefined-behaviour sanitizers"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELA_SANITIZE=address,undefined -DVELA_BUILD_BENCHMARKS=OFF \
  -DVELA_WERROR=ON
cmake --build build/asan -j "$jobs"
# The independent scanner is not built with the sanitizer runtime and cannot
# load an instrumented module; it runs in the normal build above.
# The leak check at a test's exit stops every thread to scan it; a software
# GL driver's render threads ending just then have crashed its tracer on a
# loaded machine ("Tracer caught signal 11" after the test passed), so here
# the driver renders on the calling thread (LP_NUM_THREADS=0) and keeps no
# shader cache, whose writer thread ends with the last display connection,
# as the program exits (MESA_SHADER_CACHE_DISABLE).
LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "${with_x[@]}" ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600 -LE scanner

echo "== thread sanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELA_SANITIZE=thread -DVELA_BUILD_BENCHMARKS=OFF \
  -DVELA_WERROR=ON
cmake --build build/tsan -j "$jobs" --target vela_thread_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build/tsan --output-on-failure --timeout 600 -L threads

echo "== Debian package and set-up modes"
bash scripts/check-package.sh build/package
bash scripts/check-setup-modes.sh build/package
