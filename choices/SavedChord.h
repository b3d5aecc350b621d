#pragma once

#include <string>
#include <vector>

#include "MidiNote.h"

namespace vl {

// A chord the user saved, with the label it was saved under.
struct SavedChord {
    std::string label;
    std::vector<MidiNote> notes;

    friend bool operator==(const SavedChord&, const SavedChord&) = default;
};

}  // namespace vl
