// Turns a chord box into notes: library intervals placed on the block's
// degree, shifted by transpose and octave, inverted and voiced, each note
// with a velocity drawn from the settings' source.
//
// [main] Pure functions except for the velocity source, which advances once
// per note appended; usable without a window.
#pragma once

#include <cstdint>
#include <vector>

#include "VoicingSettings.h"
#include "choices/ChoiceState.h"
#include "choices/MidiNote.h"
#include "config/ChordReference.h"
#include "config/ChordStackEntry.h"
#include "config/ConfigData.h"

namespace vl {

// Voicing modes as the settings hold them.
enum VoicingMode : std::uint8_t {
    kVoicingOff = 0,
    kVoicingLastUp = 1,
    kVoicingAltUp = 2,
    kVoicingDrop2 = 3,
    kVoicingDrop3 = 4,
    kVoicingWide = 5,
    // Built as Off; the processor then places the chord near the previous one.
    kVoicingLead = kVoicingModeLead,
};

// The notes of every chord of `entry`, one reference after the other. A
// chord identifier missing from the library contributes nothing.
std::vector<MidiNote> buildChordNotes(VoicingSettings& settings, std::uint8_t degreeIndex, std::uint8_t inversion,
                                      const ChordStackEntry& entry, const ConfigData& config);

// The pitches of one reference with the given intervals, in the order they
// are emitted, before any is moved into 0..127.
void appendReferencePitches(const VoicingSettings& settings, std::vector<std::int32_t>& pitches,
                            std::uint8_t degreeIndex, std::uint8_t inversion, const ChordReference& reference,
                            const std::vector<std::int32_t>& intervals);

// Appends the notes of one reference with the given intervals, each drawing
// one velocity. A note the settings put outside 0..127 is moved by the
// fewest whole octaves into range, so the chord keeps its size.
void appendReferenceNotes(VoicingSettings& settings, std::vector<MidiNote>& notes, std::uint8_t degreeIndex,
                          std::uint8_t inversion, const ChordReference& reference,
                          const std::vector<std::int32_t>& intervals);

}  // namespace vl
