// How the controller makes its editor. The controller knows the editor only
// through IVSTView; the module, which links the window system's editor,
// hands it the maker, so the controller depends on no window system.
//
// [main] Called from createView.
#pragma once

#include <functional>

#include "IContext.h"
#include "IVSTView.h"
#include "vst3/gui/IPlugView.h"

namespace vl {

// Makes a view at `size` that draws and changes `context`. `removed` is
// called when the view is removed or destroyed; `owner` (the controller) is
// kept alive by the view for as long as it works on `context`. Returns the
// view with its creation reference, or null; may throw.
using EditorMaker = IVSTView* (*)(IContext& context, const Steinberg::ViewRect& size,
                                  std::function<void(IVSTView*)> removed, Steinberg::FUnknown* owner);

}  // namespace vl
