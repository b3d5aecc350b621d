#pragma once

#include <cstdint>

namespace vl {

// What the user chose for one note block of the grid.
struct BlockChoice {
    std::uint8_t group = 0;      // the chord group (layer) its ring shows
    std::uint8_t inversion = 0;  // applied to its chords, 0..7
    std::uint8_t chordBox = 0;   // the chord box last played in it (0 until then)

    friend bool operator==(const BlockChoice&, const BlockChoice&) = default;
};

}  // namespace vl
