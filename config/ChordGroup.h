#pragma once

#include <string>
#include <vector>

#include "ChordStackEntry.h"

namespace vl {

// A named stack of chord boxes; layer n of a block is chord group n.
struct ChordGroup {
    std::string name;  // also the key of the group's style in the theme
    std::vector<ChordStackEntry> chordStack;
};

}  // namespace vl
