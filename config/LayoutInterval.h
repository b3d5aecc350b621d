#pragma once

#include <cstdint>

namespace vl {

// One position of a scale's grid; position k is k semitones above the tonic.
struct LayoutInterval {
    std::uint8_t defaultLayer = 0;      // chord group the position's block shows first
    std::int8_t intervalFromTonic = 0;  // as written; equals the position in every document
    bool isIncluded = false;            // whether the position belongs to the scale
};

}  // namespace vl
