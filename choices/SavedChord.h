#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MidiNote.h"

namespace vl {

// How long a saved chord lasts when the bar plays as a progression, in
// beats (quarter notes).
inline constexpr std::uint8_t kMinChordBeats = 1;
inline constexpr std::uint8_t kMaxChordBeats = 16;
inline constexpr std::uint8_t kDefaultChordBeats = 4;

// A chord the user saved, with the label it was saved under and its length
// in the progression.
struct SavedChord {
    std::string label;
    std::vector<MidiNote> notes;
    std::uint8_t beats = kDefaultChordBeats;  // kMinChordBeats..kMaxChordBeats

    friend bool operator==(const SavedChord&, const SavedChord&) = default;
};

}  // namespace vl
