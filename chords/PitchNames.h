// Pitch classes as the editor and the chord names write them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vl {

// Pitch class 0..11 to its flat name: C, Db, D, ...
inline constexpr std::array<std::string_view, 12> kNoteNames{"C",  "Db", "D",  "Eb", "E",  "F",
                                                             "Gb", "G",  "Ab", "A",  "Bb", "B"};
// Pitch class 0..11 to its sharp name; black keys have two characters.
inline constexpr std::array<std::string_view, 12> kSharpNoteNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                                  "F#", "G",  "G#", "A",  "A#", "B"};
// Semitones (any sign) as a pitch class 0..11.
inline constexpr std::size_t pitchClassOf(int semitones) noexcept {
    return static_cast<std::size_t>((semitones % 12 + 12) % 12);
}

}  // namespace vl
