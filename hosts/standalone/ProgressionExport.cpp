/*
 * Turns a saved state into a MIDI file in one pass: bytes, decoded choices, chords, file. Each
 * step must succeed before the next begins, and only the last touches midiPath, so an earlier
 * failure leaves a file already there as it was.
 */
#include "ProgressionExport.h"

#include <cstdint>
#include <vector>

#include "StateFile.h"
#include "choices/StateCodec.h"
#include "config/ScaleShape.h"
#include "midifile/ChoiceTakes.h"
#include "midifile/MidiFolders.h"
#include "midifile/StandardMidiFile.h"

namespace vl::host {

int exportProgression(const std::string& statePath, const std::string& midiPath, double tempoBpm, std::string& error) {
    const StateFile state(statePath, false);
    std::vector<std::uint8_t> bytes;
    std::string reason;
    switch (state.read(bytes, reason)) {
        case StateFile::ReadResult::kMissing:
            error = "nothing to export: no saved state at " + statePath + " (save chords in the editor first)";
            return 2;
        case StateFile::ReadResult::kFailed:
            error = "cannot read the state " + statePath + ": " + reason;
            return 2;
        case StateFile::ReadResult::kRead:
            break;
    }
    ChoiceState choices;
    // Decoded against the scale shapes built into the program, so no bundle has to be loaded for
    // it.
    if (const StateCheck check = decodeState(bytes.data(), bytes.size(), compiledInScaleShapes(), choices); !check) {
        error = "cannot export from " + statePath + ": " + check.reason;
        return 2;
    }
    const ProgressionTake take = progressionTake(choices, tempoBpm);
    // A valid state may hold no chords; ending here keeps an empty take from replacing an earlier
    // export.
    if (take.chords.empty()) {
        error = "nothing to export: the progression in " + statePath + " has no saved chords";
        return 2;
    }
    const FileWrite written = replaceFile(midiPath, midiFileOf(take));
    if (!written.written) {
        error = "cannot export to " + midiPath + ": " + written.reason;
        return 2;
    }
    return 0;
}

}  // namespace vl::host
