// What each key plays in a keyboard mode, built the way a click builds a
// chord. [main] A pure function of its inputs: the velocity source of the
// settings is not drawn from (the keys' velocities replace its values).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "config/ConfigData.h"
#include "controller/SavedChord.h"
#include "controller/VoicingSettings.h"
#include "processor/KeyTable.h"

namespace vl {

// The choices of one note block that shape its chord.
struct DegreeChoice {
    std::uint8_t layer = 0;      // chord group
    std::uint8_t inversion = 0;  // 0..7
    std::uint8_t chordBox = 0;   // the chord box the mouse last played, 0 until then
};

// The lowest key of the saved chords: C3.
inline constexpr std::uint8_t kFirstSavedChordKey = 48;

// The saved chord a key plays in saved mode: the key's place among the white
// keys from C3 up (C3 0, D3 1, E3 2, F3 3, ...); -1 for a black key or a key
// below C3.
int savedChordIndexOfKey(std::uint8_t key) noexcept;

// chords: key k picks the block (k - transpose) mod 12 above the tonic and
// plays its selected chord box with its inversion, the voicing mode and the
// transpose, moved by whole octaves so that the block's note falls on k plus
// the octave setting; the notes take the key's velocity. saved: the white keys
// from C3 up play the saved chords in order, as saved. off: no key is mapped.
// A chord keeps at most its first 8 notes. `degrees` is indexed by layout
// position; a position without a block, group or chord leaves its keys unmapped.
KeyTable buildKeyTable(KeyboardMode mode, const ConfigData& config, const VoicingSettings& settings,
                       const std::vector<DegreeChoice>& degrees, const std::deque<SavedChord>& saved);

}  // namespace vl
