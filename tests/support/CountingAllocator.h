// Every global operator new of the process counted: the replacements live
// in CountingAllocator.cpp, linked into the one test binary that counts.
#pragma once

namespace vl::test {

// [any] The number of global operator new calls so far.
long allocationCount() noexcept;

}  // namespace vl::test
