/*
 * Derives starting choices from scale shapes, with every field but the blocks left at its
 * ChoiceState default.
 */
#include "ChoiceState.h"

#include "config/ScaleShape.h"

namespace vl {

ChoiceState defaultChoices(const std::vector<ScaleShape>& shapes) {
    ChoiceState s;
    // front() on an empty vector is undefined, so without shapes the blocks stay on group 0.
    if (!shapes.empty()) s.blocks = defaultBlocks(shapes.front());
    return s;
}

std::array<BlockChoice, kDegreeCount> defaultBlocks(const ScaleShape& scale) {
    std::array<BlockChoice, kDegreeCount> blocks{};
    // Stops at the shorter of the two: three default groups set blocks 0 to 2, and groups past
    // kDegreeCount are dropped.
    for (std::size_t k = 0; k < kDegreeCount && k < scale.defaultGroups.size(); ++k)
        blocks[k].group = scale.defaultGroups[k];
    return blocks;
}

}  // namespace vl
