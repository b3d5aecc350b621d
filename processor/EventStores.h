// Writes an output event in whole 16-byte stores. A host copies an event in
// pieces of 16 bytes, and a piece that several smaller stores wrote can only
// be read once they all have reached the cache: an event set field by field
// just before addEvent made the host's copy wait for that.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../vst3/vst/Event.h"

namespace vl {

// Sixteen bytes, written by one store.
using EventPiece = std::uint64_t __attribute__((vector_size(16)));

static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(Steinberg::Vst::Event) == 3 * sizeof(EventPiece));
static_assert(offsetof(Steinberg::Vst::Event, sampleOffset) == 4 && offsetof(Steinberg::Vst::Event, ppqPosition) == 8 &&
              offsetof(Steinberg::Vst::Event, flags) == 16 && offsetof(Steinberg::Vst::Event, type) == 18 &&
              offsetof(Steinberg::Vst::Event, noteOn) == 24);

// The first two pieces: bus 0, `offset`, no position, no flags, `type`, and
// the first 8 bytes of the payload (`payload`, as they lie in memory).
inline void writeEventHead(Steinberg::Vst::Event& e, std::int32_t offset, std::uint16_t type,
                           std::uint64_t payload) noexcept {
    const EventPiece head = {std::uint64_t{static_cast<std::uint32_t>(offset)} << 32, 0};
    const EventPiece kind = {std::uint64_t{type} << 16, payload};
    std::memcpy(&e, &head, sizeof head);
    std::memcpy(reinterpret_cast<unsigned char*>(&e) + sizeof head, &kind, sizeof kind);
}

// The last piece: the payload's bytes 8 to 23.
inline void writeEventTail(Steinberg::Vst::Event& e, std::uint64_t low, std::uint64_t high) noexcept {
    const EventPiece tail = {low, high};
    std::memcpy(reinterpret_cast<unsigned char*>(&e) + 2 * sizeof tail, &tail, sizeof tail);
}

// Two 32-bit fields side by side, `low` first.
inline std::uint64_t eventPair(std::uint32_t low, std::uint32_t high) noexcept {
    return std::uint64_t{low} | std::uint64_t{high} << 32;
}

}  // namespace vl
