// What a saved state must know of each scale to be checked without the
// editor: how many chord groups it has, how many chord boxes ring a block,
// and which group each layout position shows first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "DocumentSet.h"

namespace vl {

// A scale has at most one position per semitone above its tonic; the
// user's choices hold one note block for each.
inline constexpr std::size_t kMaxScalePositions = 12;

struct ScaleShape {
    std::uint32_t groupCount = 0;
    std::uint32_t chordBoxCount = 0;
    std::vector<std::uint8_t> defaultGroups;  // by layout position

    friend bool operator==(const ScaleShape&, const ScaleShape&) = default;
};

// The shapes of a document set's scales, by scale index. Raises the
// loaders' errors.
std::vector<ScaleShape> loadScaleShapes(const DocumentSet& documents);

// [any] The shapes of the compiled-in scales, loaded on first use (once per
// process, safe from any thread). Those documents always load.
const std::vector<ScaleShape>& compiledInScaleShapes();

}  // namespace vl
