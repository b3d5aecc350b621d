// Names the editor shows: pitch classes in flat and sharp form, and the
// voicing modes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vl {

// Pitch class 0..11 to its flat name: C, Db, D, ...
inline constexpr std::array<std::string_view, 12> kNoteNames{"C",  "Db", "D",  "Eb", "E",  "F",
                                                             "Gb", "G",  "Ab", "A",  "Bb", "B"};
// Pitch class 0..11 to its sharp name; black keys have two characters.
inline constexpr std::array<std::string_view, 12> kSharpNoteNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                                  "F#", "G",  "G#", "A",  "A#", "B"};
// Voicing mode 0..6 to its name.
inline constexpr std::array<std::string_view, 7> kVoicingNames{"Off",    "Last Up", "Alt Up", "Drop 2",
                                                               "Drop 3", "Wide",    "Lead"};
// StrumDirection 0..3 to its name, short for the status column.
inline constexpr std::array<std::string_view, 4> kStrumDirectionNames{"up", "down", "alt", "rand"};

// Semitones (any sign) as a pitch class 0..11.
inline constexpr std::size_t pitchClassOf(int semitones) noexcept {
    return static_cast<std::size_t>((semitones % 12 + 12) % 12);
}

inline std::string_view voicingName(std::uint8_t mode) noexcept {
    return mode < kVoicingNames.size() ? kVoicingNames[mode] : kVoicingNames[0];
}

}  // namespace vl
