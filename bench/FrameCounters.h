// Counters for what a frame costs beyond its time: heap allocations made
// by this process (every global operator new is counted), those asked for by
// the program's own code, and OpenGL draw calls (glDrawArrays and
// glDrawElements are interposed and forwarded).
#pragma once

#include <cstdint>

namespace vl::bench {

std::int64_t allocationCount() noexcept;
// Allocations whose caller is the program's own code, not a shared library
// (the graphics library, OpenGL, the C++ runtime) working inside a call.
std::int64_t ownAllocationCount() noexcept;
std::int64_t drawCallCount() noexcept;

}  // namespace vl::bench
