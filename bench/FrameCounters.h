// Counters for what a frame costs beyond its time: heap allocations made
// by this process (every global operator new is counted), those asked for by
// the program's own code, and OpenGL draw calls (glDrawArrays and
// glDrawElements are interposed and forwarded).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace vl::bench {

std::int64_t allocationCount() noexcept;
// Allocations whose caller is the program's own code, not a shared library
// (the graphics library, OpenGL, the C++ runtime) working inside a call.
std::int64_t ownAllocationCount() noexcept;
std::int64_t drawCallCount() noexcept;

// Runs `frame` once per benchmark iteration and reports the draw calls and
// allocations (all, and the program's own) per frame as counters.
template <typename Frame>
void measureFrames(benchmark::State& state, Frame frame) {
    const std::int64_t allocationsBefore = allocationCount();
    const std::int64_t ownBefore = ownAllocationCount();
    const std::int64_t drawsBefore = drawCallCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    if (frames == 0) return;
    // Read before the counters are set: setting one allocates.
    const auto draws = static_cast<double>(drawCallCount() - drawsBefore);
    const auto allocations = static_cast<double>(allocationCount() - allocationsBefore);
    const auto own = static_cast<double>(ownAllocationCount() - ownBefore);
    state.counters["draw_calls_per_frame"] = draws / static_cast<double>(frames);
    state.counters["allocations_per_frame"] = allocations / static_cast<double>(frames);
    state.counters["own_allocations_per_frame"] = own / static_cast<double>(frames);
}

}  // namespace vl::bench
