#pragma once

#include <cstddef>

#include "config/GroupStyle.h"

namespace vl {

class IContext;

// [main] The style of chord group `layer` of the active scale; raises
// std::out_of_range for a group or a style that does not exist.
const GroupStyle& groupStyle(IContext& context, std::size_t layer);

}  // namespace vl
