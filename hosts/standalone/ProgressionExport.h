// vela-blocks --export FILE: the progression of the saved state written as
// a MIDI file, without a window, an audio server or the plug-in's bundle.
#pragma once

#include <string>

namespace vl::host {

// Reads the state at `statePath`, writes its saved chords to `midiPath` at
// `tempoBpm`; 0 when written, else 2 with `error` saying why (no state, a
// state the plug-in would not take, no saved chords, a file that cannot be
// written).
int exportProgression(const std::string& statePath, const std::string& midiPath, double tempoBpm, std::string& error);

}  // namespace vl::host
