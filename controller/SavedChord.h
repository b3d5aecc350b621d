#pragma once

#include <string>
#include <vector>

#include "processor/MidiNote.h"

namespace vl {

// A chord the user saved, with the label it was saved under.
struct SavedChord {
    std::string label;
    std::vector<MidiNote> notes;
};

}  // namespace vl
