// A lock-free double buffer: one writer hands whole values of T to one
// reader, the last value published wins, and neither side ever waits.
//
// The reader holds one slot, the writer the other. Publishing marks the
// writer's slot as waiting; the reader takes a waiting slot and lets go of
// its own, which becomes the writer's next. A writer that publishes again
// before the reader came takes its waiting slot back and fills it anew, so
// a value overwritten before the reader comes is simply never read. Each
// slot is touched by one side at a time: the reader never sees a value half
// written.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace vl {

template <typename T>
class DoubleBuffer {
public:
    // [writer] Calls fill(slot) with the writer's slot and hands it to the
    // reader when fill returns true. The slot holds either the value
    // published last and not yet taken (fill then rewrites it) or an older
    // one; a fill that returns false must leave it as it found it, so that
    // a value waiting for the reader still reaches it. Returns fill's answer.
    template <typename Fill>
    bool publish(Fill&& fill) noexcept {
        bool waiting = false;
        if (handedOver) {
            // Acquire: a slot the reader took and let go of again is free of it.
            waiting = (middle.exchange(kNone, std::memory_order_acq_rel) & kWaiting) != 0;
            if (!waiting) writeIndex ^= 1;  // the reader took it and left its own
            handedOver = false;
        }
        const bool filled = fill(slots[writeIndex]);
        if (filled || waiting) {
            // Release: the slot's contents become visible with the index.
            middle.store(writeIndex | kWaiting, std::memory_order_release);
            handedOver = true;
        }
        return filled;
    }
    // [reader] The value published since the last take, or null. It stays
    // valid, in current(), until the next take that returns a value.
    const T* take() noexcept {
        if (!fresh()) return nullptr;
        const std::uint32_t taken = middle.exchange(kNone, std::memory_order_acq_rel);
        if ((taken & kWaiting) == 0) return nullptr;  // taken back by the writer meanwhile
        readIndex = taken & kIndexMask;
        return &slots[readIndex];
    }
    // [reader] Whether a value waits; take() may still miss it when the
    // writer takes it back to fill anew.
    bool fresh() const noexcept { return (middle.load(std::memory_order_relaxed) & kWaiting) != 0; }
    // [reader] The value last taken; a default T before the first.
    const T& current() const noexcept { return slots[readIndex]; }
    // [reader] The same, to change in place: the writer never touches the
    // reader's slot, and the next value taken replaces it.
    T& current() noexcept { return slots[readIndex]; }

private:
    static constexpr std::uint32_t kNone = 0;
    static constexpr std::uint32_t kWaiting = 2;
    static constexpr std::uint32_t kIndexMask = 1;

    std::array<T, 2> slots{};
    std::uint32_t writeIndex = 0;  // owned by the writer
    bool handedOver = false;       // owned by the writer: its slot was published since it last looked
    std::uint32_t readIndex = 1;   // owned by the reader
    std::atomic<std::uint32_t> middle{kNone};

    static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
};

}  // namespace vl
