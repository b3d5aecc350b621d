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
};

}  // namespace vl
