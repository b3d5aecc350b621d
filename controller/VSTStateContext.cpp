#include "VSTStateContext.h"

namespace vl {

VSTStateContext::VSTStateContext(const DocumentSet& documents) : config(documents) { config.loadDefaults(); }

}  // namespace vl
