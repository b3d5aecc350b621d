// A progression as a MIDI file plays it: each chord's notes with the
// velocities they were saved with and its length in beats, and the play
// settings that decide when each note starts. What the file is written
// from; it knows no model, no window and no plug-in.
#pragma once

#include <cstdint>
#include <vector>

#include "choices/MidiNote.h"
#include "choices/PlaySettings.h"
#include "choices/SavedChord.h"

namespace vl {

inline constexpr double kDefaultTempoBpm = 120.0;

struct TakeChord {
    std::vector<MidiNote> notes;              // as built, before any lead placement
    std::uint8_t beats = kDefaultChordBeats;  // quarter notes, kMinChordBeats..kMaxChordBeats
};

struct ProgressionTake {
    std::vector<TakeChord> chords;  // in playing order
    double tempoBpm = kDefaultTempoBpm;
    // The strum's time and direction and whether chords lead from one to
    // the next; a random strum and the humanizing spread are not written.
    PlaySettings play;
};

}  // namespace vl
