// A Standard MIDI File of one track (format 0) at kTicksPerBeat ticks per
// quarter note: the track's name, a tempo, a 4/4 time signature, then the
// notes on MIDI channel 1, and the end of the track at the track's length
// (or its last event, if later).
//
// [any] Raises std::bad_alloc only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "NoteTrack.h"

namespace vl {

inline constexpr std::string_view kMidiTrackName = "vela.blocks";

std::vector<std::uint8_t> encodeMidiFile(const NoteTrack& track, double tempoBpm,
                                         std::string_view trackName = kMidiTrackName);

// The whole file of a progression: laid out, then encoded.
std::vector<std::uint8_t> midiFileOf(const ProgressionTake& take);

}  // namespace vl
