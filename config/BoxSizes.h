#pragma once

#include <cstdint>

namespace vl {

// Dimensions of the grid's boxes, in view units, and the ring size.
struct BoxSizes {
    float chordBoxWidth = 50.0f;
    float chordBoxHeight = 50.0f;
    float noteBoxWidth = 100.0f;
    float noteBoxHeight = 50.0f;  // also the row step of the vertical arrangement
    std::uint32_t chordBoxCount = 10;
};

}  // namespace vl
