// Names the editor shows: pitch classes (chords/PitchNames.h), the voicing
// modes (choices/ChoiceNames.h, shared with the host's parameters) and the
// strum directions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "choices/ChoiceNames.h"
#include "chords/PitchNames.h"

namespace vl {

// StrumDirection 0..3 to its name, short for the status column.
inline constexpr std::array<std::string_view, 4> kStrumDirectionNames{"up", "down", "alt", "rand"};

inline std::string_view voicingName(std::uint8_t mode) noexcept {
    return mode < kVoicingNames.size() ? kVoicingNames[mode] : kVoicingNames[0];
}

}  // namespace vl
