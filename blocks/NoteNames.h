// Names the editor shows: pitch classes in flat and sharp form, the voicing
// modes and the strum directions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "choices/ChoiceNames.h"

namespace vl {

// StrumDirection 0..3 to its name, short for the status column.
inline constexpr std::array<std::string_view, 4> kStrumDirectionNames{"up", "down", "alt", "rand"};

// Semitones (any sign) as a pitch class 0..11.
inline constexpr std::size_t pitchClassOf(int semitones) noexcept {
    return static_cast<std::size_t>((semitones % 12 + 12) % 12);
}

inline std::string_view voicingName(std::uint8_t mode) noexcept {
    return mode < kVoicingNames.size() ? kVoicingNames[mode] : kVoicingNames[0];
}

}  // namespace vl
