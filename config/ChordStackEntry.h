#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ChordReference.h"

namespace vl {

// One chord box: its label and the chords it plays together.
struct ChordStackEntry {
    std::int8_t stackGapOctaves = 1;  // stored, read by nothing else
    std::string label;                // a line feed starts a second line
    std::vector<ChordReference> chords;
};

}  // namespace vl
