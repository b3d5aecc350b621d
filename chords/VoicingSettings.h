#pragma once

#include <cstdint>

#include "RandomVelocityRange.h"

namespace vl {

// The user's performance settings, applied to every chord built.
struct VoicingSettings {
    std::int8_t octave = 0;     // -5..5, kept by the scale block
    std::int8_t transpose = 0;  // 0..11
    std::uint8_t voicing = 0;   // mode 0..6; other values act as 0
    RandomVelocityRange velocity;
};

}  // namespace vl
