/*
 * Resolves a style in two steps: layer index to group name, then name to style.
 */
#include "GroupStyleLookup.h"

#include "controller/IContext.h"

namespace vl {

const GroupStyle& groupStyle(IContext& context, std::size_t layer) {
    const ConfigData& config = context.getConfig();
    return config.groupStyles.at(config.chordGroups.at(layer).name);
}

}  // namespace vl
