#pragma once

#include <vector>

#include "choices/MidiNote.h"

namespace vl {

// Told of every chord a note block has just built and played.
class IChordObserver {
public:
    virtual ~IChordObserver() = default;
    // [main] The notes are passed by reference and not kept.
    virtual void onChord(const std::vector<MidiNote>& notes) = 0;
};

}  // namespace vl
