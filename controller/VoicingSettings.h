#pragma once

#include <cstdint>

#include "RandomVelocityRange.h"
#include "processor/PlaySettings.h"

namespace vl {

// The user's performance settings, applied to every chord built.
struct VoicingSettings {
    std::int8_t octave = 0;     // -5..5, kept by the scale block
    std::int8_t transpose = 0;  // 0..11
    std::uint8_t voicing = 0;   // mode 0..6; other values act as 0
    RandomVelocityRange velocity;
    // How the processor plays each chord (strum, humanizing spread); the
    // lead placement follows the voicing mode.
    std::uint8_t strumMs = 0;         // 0..100 in steps of 5
    std::uint8_t strumDirection = 0;  // StrumDirection 0..3
    std::uint8_t humanizeMs = 0;      // 0..30 in steps of 5
};

// Voicing mode 6 ("Lead") places every chord near the one before it. The
// processor does it, because it alone sees every chord in order.
inline constexpr std::uint8_t kVoicingModeLead = 6;

// [any] What the processor needs of the settings, kept within its ranges.
inline PlaySettings playSettingsOf(const VoicingSettings& s) noexcept {
    PlaySettings p;
    p.strumMs = s.strumMs <= kMaxStrumMs ? s.strumMs : kMaxStrumMs;
    p.direction =
        s.strumDirection < kStrumDirectionCount ? static_cast<StrumDirection>(s.strumDirection) : StrumDirection::kUp;
    p.humanizeMs = s.humanizeMs <= kMaxHumanizeMs ? s.humanizeMs : kMaxHumanizeMs;
    p.lead = s.voicing == kVoicingModeLead;
    return p;
}

}  // namespace vl
