#pragma once

#include <cstdint>
#include <string>

namespace vl {

// One library chord played by a chord box, placed relative to the box's note.
struct ChordReference {
    std::string chordId;                // key into the chord library
    std::int8_t octaveBias = 0;         // whole octaves added to this chord only
    bool invert = true;                 // rotate the emission order to the inverted note
    std::uint8_t intervalFromRoot = 0;  // semitones between the note and this chord's root
    bool spreadable = true;             // whether the voicing mode applies
};

}  // namespace vl
