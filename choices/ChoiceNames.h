// Names of choices that the editor and the host's parameters show alike.
#pragma once

#include <array>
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

}  // namespace vl
