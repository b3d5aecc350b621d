#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vl {

// One chord shape of the library: semitones above the chord's root, exactly
// as written (unsorted, possibly above 11, never empty).
struct ChordDefinition {
    std::string id;
    std::string label;
    std::string shortLabel;
    std::vector<std::int32_t> intervals;
};

// Chord library by identifier; the first definition of an identifier is kept.
using ChordLibrary = std::unordered_map<std::string, ChordDefinition>;

}  // namespace vl
