// Names the editor shows: pitch classes (chords/PitchNames.h), the voicing
// modes and the strum directions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "chords/PitchNames.h"

namespace vl {

// Voicing mode 0..6 to its name.
inline constexpr std::array<std::string_view, 7> kVoicingNames{"Off",    "Last Up", "Alt Up", "Drop 2",
                                                               "Drop 3", "Wide",    "Lead"};
// StrumDirection 0..3 to its name, short for the status column.
inline constexpr std::array<std::string_view, 4> kStrumDirectionNames{"up", "down", "alt", "rand"};

inline std::string_view voicingName(std::uint8_t mode) noexcept {
    return mode < kVoicingNames.size() ? kVoicingNames[mode] : kVoicingNames[0];
}

}  // namespace vl
