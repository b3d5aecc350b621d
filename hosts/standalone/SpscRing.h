// A ring of fixed capacity between one producer thread and one consumer
// thread, without locks: each side owns one index and publishes it with
// release ordering.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace vl::host {

template <typename T, std::size_t Capacity>
class SpscRing {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "a power of two");

public:
    // [producer] False, storing nothing, when the ring is full.
    bool push(const T& item) noexcept {
        const std::size_t head = writeIndex.load(std::memory_order_relaxed);
        if (head - readIndex.load(std::memory_order_acquire) == Capacity) return false;
        items[head & (Capacity - 1)] = item;
        writeIndex.store(head + 1, std::memory_order_release);
        return true;
    }
    // [consumer] False when the ring is empty.
    bool pop(T& item) noexcept {
        const std::size_t tail = readIndex.load(std::memory_order_relaxed);
        if (tail == writeIndex.load(std::memory_order_acquire)) return false;
        item = items[tail & (Capacity - 1)];
        readIndex.store(tail + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, Capacity> items{};
    alignas(64) std::atomic<std::size_t> writeIndex{0};
    alignas(64) std::atomic<std::size_t> readIndex{0};
};

}  // namespace vl::host
