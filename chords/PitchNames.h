// Pitch classes as the editor and the chord names write them (the names
// themselves in choices/ChoiceNames.h, shared with the host's parameters).
#pragma once

#include <cstddef>

#include "choices/ChoiceNames.h"

namespace vl {

// Semitones (any sign) as a pitch class 0..11.
inline constexpr std::size_t pitchClassOf(int semitones) noexcept {
    return static_cast<std::size_t>((semitones % 12 + 12) % 12);
}

}  // namespace vl
