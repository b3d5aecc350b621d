// What the processor reports of the chords the lead voicing places, as
// output parameters, so that the editor can name the notes that sound
// rather than the chord as it was built:
//
//   0x4F550019..0x4F55001C  two notes of the chord last placed each, lowest
//                           first: 0 none yet, else 1 + (chords mod 64) *
//                           129 * 129 + a * 129 + b, where a and b are each
//                           0 for no note or 1 + its pitch; every chord
//                           placed changes all four, so that the same chord
//                           again is new and a reader can tell when all four
//                           belong to one chord
#pragma once

#include <array>
#include <cstdint>

#include "LeadVoicing.h"
#include "OutputParameters.h"

namespace vl {

inline constexpr std::uint32_t kFirstLeadParamId = 0x4F550019;
inline constexpr std::size_t kLeadNotesPerParam = 2;
inline constexpr std::size_t kLeadParams = kMaxLeadNotes / kLeadNotesPerParam;
inline constexpr std::uint32_t kLeadPitchSteps = 129 * 129;
inline constexpr std::uint32_t kLeadChordCycle = 64;

inline constexpr std::array<OutputParameter, kLeadParams> kLeadOutputs{{
    {kFirstLeadParamId + 0, kLeadChordCycle* kLeadPitchSteps, "Placed chord notes 1-2"},
    {kFirstLeadParamId + 1, kLeadChordCycle* kLeadPitchSteps, "Placed chord notes 3-4"},
    {kFirstLeadParamId + 2, kLeadChordCycle* kLeadPitchSteps, "Placed chord notes 5-6"},
    {kFirstLeadParamId + 3, kLeadChordCycle* kLeadPitchSteps, "Placed chord notes 7-8"},
}};

// Two pitches (each -1 for none, else 0..127) of chord number `chord` as one value.
inline constexpr std::uint32_t leadValue(std::uint32_t chord, int a, int b) noexcept {
    return 1 + (chord % kLeadChordCycle) * kLeadPitchSteps + static_cast<std::uint32_t>(a + 1) * 129u +
           static_cast<std::uint32_t>(b + 1);
}
// The chord number (mod 64) and the two pitches (-1 for none) of a value;
// false for 0 (nothing reported yet).
struct ReportedLeadPair {
    std::uint32_t chord = 0;
    int pitches[kLeadNotesPerParam] = {-1, -1};
};
inline constexpr bool reportedLeadPair(std::uint32_t value, ReportedLeadPair& pair) noexcept {
    if (value == 0) return false;
    const std::uint32_t v = value - 1;
    pair.chord = (v / kLeadPitchSteps) % kLeadChordCycle;
    const std::uint32_t p = v % kLeadPitchSteps;
    pair.pitches[0] = static_cast<int>(p / 129) - 1;
    pair.pitches[1] = static_cast<int>(p % 129) - 1;
    return true;
}

}  // namespace vl
