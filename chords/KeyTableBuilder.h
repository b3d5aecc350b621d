// What each key plays in a keyboard mode, built the way a click builds a
// chord. [main] A pure function of the user's choices and the active
// scale's documents: no velocity is drawn (the keys' velocities replace
// the notes' in chords mode).
#pragma once

#include <cstdint>

#include "choices/ChoiceState.h"
#include "config/ConfigData.h"
#include "processor/KeyChordSet.h"
#include "processor/KeyTable.h"

namespace vl {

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
// A chord keeps at most its first 8 notes. A position the scale lacks, or a
// group or chord box it lacks, leaves its keys unmapped. `config` holds the
// scale the choices name.
KeyTable buildKeyTable(const ChoiceState& choices, const ConfigData& config);
// What the keys of one scale play in chords mode under every voicing, its
// blocks as `blocks` say; `config` holds that scale.
using ScaleChords = std::array<std::array<BlockChord, kBlockCount>, kVoicingModeCount>;
ScaleChords buildScaleChords(const std::array<BlockChoice, kDegreeCount>& blocks, const ConfigData& config);
// The table of saved mode for these saved chords.
KeyTable buildSavedKeyTable(const std::vector<SavedChord>& saved);

}  // namespace vl
