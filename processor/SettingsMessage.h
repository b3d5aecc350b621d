// The message in which the controller tells the processor of settings the
// user changed (in the editor, by a restore, by a host's message): only
// those, so that a value a host automates in the processor meanwhile is not
// taken back by an older one. Settings a host sets through its parameters
// reach the processor from the host.
//
//   offset 0   uint16 LE  the settings carried, bit i for Setting i
//   offset 2   11 x int16 LE, the plain values by Setting (those not carried are 0)
#pragma once

#include <cstdint>

#include "choices/Settings.h"

namespace vl {

inline constexpr const char* kSettingsMessageId = "velaSettingsId";
inline constexpr const char* kSettingsMessageAttr = "velaSettingsAttr";
inline constexpr std::uint32_t kSettingsMessageSize = 2 + 2 * kSettingCount;
inline constexpr std::uint32_t kAllSettings = (1u << kSettingCount) - 1;

// [any] The message bytes of the settings in `mask` of `values`.
inline void encodeSettings(const SettingValues& values, std::uint32_t mask,
                           std::uint8_t (&bytes)[kSettingsMessageSize]) noexcept {
    mask &= kAllSettings;
    bytes[0] = static_cast<std::uint8_t>(mask & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(mask >> 8);
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const auto v = (mask >> i & 1u) != 0 ? static_cast<std::uint16_t>(values.plain[i]) : std::uint16_t{0};
        bytes[2 + 2 * i] = static_cast<std::uint8_t>(v & 0xFF);
        bytes[3 + 2 * i] = static_cast<std::uint8_t>(v >> 8);
    }
}

// [any] Checks the whole message, then stores the settings it carries in
// `out` and their bits in `mask`. False, changing nothing, for a wrong size,
// an unknown bit, or a value off its setting's steps.
inline bool decodeSettings(const void* data, std::uint32_t size, SettingValues& out, std::uint32_t& mask) noexcept {
    if (data == nullptr || size != kSettingsMessageSize) return false;
    const auto* b = static_cast<const std::uint8_t*>(data);
    const std::uint32_t carried = b[0] | std::uint32_t{b[1]} << 8;
    if ((carried & ~kAllSettings) != 0) return false;
    SettingValues next = out;
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[2 + 2 * i] | b[3 + 2 * i] << 8));
        if ((carried >> i & 1u) == 0) {
            if (v != 0) return false;
            continue;
        }
        if (!next.set(static_cast<Setting>(i), v)) return false;
    }
    out = next;
    mask = carried;
    return true;
}

}  // namespace vl
