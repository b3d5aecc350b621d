#pragma once

#include "vst3/helpers/PluginFactory.h"

namespace vl {

// [main] The module's factory with one more reference for the caller:
// created on the first call with the processor (index 0) and the
// controller (index 1), shared by every later call.
Steinberg::IPluginFactory* getPluginFactory();

}  // namespace vl
