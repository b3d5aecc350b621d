// A lock-free triple buffer: one writer hands whole values of T to one
// reader, the last value published wins, and neither side ever waits.
//
// The writer fills its private slot and swaps it into the shared middle
// position, marked fresh; the reader swaps a fresh middle slot with its own.
// Each slot is touched by one side at a time, so the reader never sees a
// value half written, and a value overwritten before the reader comes is
// simply never read.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace vl {

template <typename T>
class TripleBuffer {
public:
    // [writer] The writer's private slot, to be filled before publish().
    T& writeSlot() noexcept { return slots[writeIndex]; }
    // [writer] Hands the filled slot to the reader. Release: the slot's
    // contents become visible with the index; acquire: the slot given back
    // has been let go by the reader.
    void publish() noexcept {
        writeIndex = middle.exchange(writeIndex | kFresh, std::memory_order_acq_rel) & kIndexMask;
    }
    // [reader] The value published since the last take, or null. It stays
    // valid, in current(), until the next take that returns a value.
    const T* take() noexcept {
        if ((middle.load(std::memory_order_relaxed) & kFresh) == 0) return nullptr;
        readIndex = middle.exchange(readIndex, std::memory_order_acq_rel) & kIndexMask;
        return &slots[readIndex];
    }
    // [reader] Whether a value was published since the last take; take()
    // may still find one that comes meanwhile.
    bool fresh() const noexcept { return (middle.load(std::memory_order_relaxed) & kFresh) != 0; }
    // [reader] The value last taken; a default T before the first.
    const T& current() const noexcept { return slots[readIndex]; }
    // [reader] The same, to change in place: the writer never touches the
    // reader's slot, and the next value taken replaces it.
    T& current() noexcept { return slots[readIndex]; }

private:
    static constexpr std::uint32_t kFresh = 4;
    static constexpr std::uint32_t kIndexMask = 3;

    std::array<T, 3> slots{};
    std::uint32_t writeIndex = 0;  // owned by the writer
    std::uint32_t readIndex = 1;   // owned by the reader
    std::atomic<std::uint32_t> middle{2};

    static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
};

}  // namespace vl
