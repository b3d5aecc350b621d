#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "processor/SavedChord.h"

namespace vl {

// The user's saved chords, oldest first. Every change raises `revision`, so
// readers rebuild when the value they built from differs.
struct SavedChordList {
    std::deque<SavedChord> chords;
    std::uint32_t revision = 0;

    void addSavedChord(std::string label, std::vector<MidiNote> notes);
    // Removes the entry at `index` (0 = oldest); an index past the end changes nothing.
    void eraseSavedChord(std::size_t index);
};

}  // namespace vl
