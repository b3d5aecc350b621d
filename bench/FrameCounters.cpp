#include "FrameCounters.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The executable's own code: the program's libraries are linked in
// statically, SFML, OpenGL and the C++ runtime are shared libraries.
extern "C" char __executable_start;
extern "C" char etext;

namespace {
std::atomic<std::int64_t> allocations{0};
std::atomic<std::int64_t> ownAllocations{0};
std::atomic<std::int64_t> drawCalls{0};

template <typename F>
F nextSymbol(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

// Counts an allocation, and separately when the code asking for it lies in
// the executable (the program's own code, including the standard library
// templates it instantiates) rather than in a shared library.
static void count(const void* caller) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const char* at = static_cast<const char*>(caller);
    if (at >= &__executable_start && at < &etext) ownAllocations.fetch_add(1, std::memory_order_relaxed);
}

__attribute__((noinline)) void* operator new(std::size_t size) {
    count(__builtin_return_address(0));
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t size) {
    count(__builtin_return_address(0));
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    count(__builtin_return_address(0));
    return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    count(__builtin_return_address(0));
    return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// The graphics library calls these from libGL; the executable's definitions
// come first in symbol lookup, count, and hand the call on.
extern "C" {
__attribute__((visibility("default"))) void glDrawArrays(unsigned mode, int first, int count) {
    using Fn = void (*)(unsigned, int, int);
    static const Fn next = nextSymbol<Fn>("glDrawArrays");
    drawCalls.fetch_add(1, std::memory_order_relaxed);
    next(mode, first, count);
}
__attribute__((visibility("default"))) void glDrawElements(unsigned mode, int count, unsigned type,
                                                           const void* indices) {
    using Fn = void (*)(unsigned, int, unsigned, const void*);
    static const Fn next = nextSymbol<Fn>("glDrawElements");
    drawCalls.fetch_add(1, std::memory_order_relaxed);
    next(mode, count, type, indices);
}
}

namespace vl::bench {

std::int64_t allocationCount() noexcept { return allocations.load(std::memory_order_relaxed); }
std::int64_t ownAllocationCount() noexcept { return ownAllocations.load(std::memory_order_relaxed); }
std::int64_t drawCallCount() noexcept { return drawCalls.load(std::memory_order_relaxed); }

}  // namespace vl::bench
