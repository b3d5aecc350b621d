// What the processor reports of the keys on "Event In", as output
// parameters, so that the editor can name what they play:
//
//   0x4F550010..0x4F550017  the keys held, one a slot: 0 none, else
//                           1 + pitch * 128 + velocity; a key keeps its slot
//                           while held, and at most eight are reported
//   0x4F550018              the key pressed last: 0 none yet, else
//                           1 + (presses mod 64) * 16384 + pitch * 128 +
//                           velocity, so that the same key pressed again is
//                           a new value
#pragma once

#include <array>
#include <cstdint>

#include "OutputParameters.h"

namespace vl {

inline constexpr std::uint32_t kFirstHeldKeyParamId = 0x4F550010;
inline constexpr std::size_t kHeldKeySlots = 8;
inline constexpr std::uint32_t kLastKeyParamId = kFirstHeldKeyParamId + kHeldKeySlots;
inline constexpr std::uint32_t kKeyValueSteps = 128 * 128;
inline constexpr std::uint32_t kKeyPressCycle = 64;

inline constexpr std::array<OutputParameter, kHeldKeySlots + 1> kKeyOutputs{{
    {kFirstHeldKeyParamId + 0, kKeyValueSteps, "Held key 1"},
    {kFirstHeldKeyParamId + 1, kKeyValueSteps, "Held key 2"},
    {kFirstHeldKeyParamId + 2, kKeyValueSteps, "Held key 3"},
    {kFirstHeldKeyParamId + 3, kKeyValueSteps, "Held key 4"},
    {kFirstHeldKeyParamId + 4, kKeyValueSteps, "Held key 5"},
    {kFirstHeldKeyParamId + 5, kKeyValueSteps, "Held key 6"},
    {kFirstHeldKeyParamId + 6, kKeyValueSteps, "Held key 7"},
    {kFirstHeldKeyParamId + 7, kKeyValueSteps, "Held key 8"},
    {kLastKeyParamId, kKeyPressCycle* kKeyValueSteps, "Last key pressed"},
}};

// A key as one of these values, and back: pitch and velocity 0..127.
struct ReportedKey {
    std::uint8_t pitch = 0;
    std::uint8_t velocity = 0;
};
inline constexpr std::uint32_t keyValue(std::uint8_t pitch, std::uint8_t velocity) noexcept {
    return 1 + (pitch & 0x7Fu) * 128u + (velocity & 0x7Fu);
}
// False for 0 (no key).
inline constexpr bool reportedKey(std::uint32_t value, ReportedKey& key) noexcept {
    if (value == 0) return false;
    const std::uint32_t k = (value - 1) % kKeyValueSteps;
    key = {static_cast<std::uint8_t>(k / 128), static_cast<std::uint8_t>(k % 128)};
    return true;
}

}  // namespace vl
