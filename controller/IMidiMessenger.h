#pragma once

#include <vector>

#include "choices/MidiNote.h"
#include "choices/PlaySettings.h"

namespace vl {

// How the editor sends chords and stops to the processor.
class IMidiMessenger {
public:
    virtual ~IMidiMessenger() = default;
    // Sends the whole chord as a note message.
    virtual bool sendNotes(const std::vector<MidiNote>& notes) = 0;
    // Releases what the last chord started; sends nothing when nothing plays.
    virtual bool stopNotes() = 0;
    virtual bool isPlaying() const = 0;
    // Asks the processor for the host's tempo of the last block that gave
    // one and answers with the freshest answer yet (the processor's own when
    // the host delivers messages at once): BPM, or 0 when none is known.
    virtual double hostTempo() { return 0.0; }
};

}  // namespace vl
