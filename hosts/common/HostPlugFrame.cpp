/*
 * Serves a plug-in view as its frame: counts resize requests, passes them to a callback, and
 * shares the host's run loop with whoever queries for it.
 */
#include "HostPlugFrame.h"

namespace vl::host {

using namespace Steinberg;

HostPlugFrame::HostPlugFrame(HostRunLoop& runLoop) {
    // adopt takes over a reference without adding one, so the count is raised first.
    runLoop.addRef();
    loop = Ref<HostRunLoop>::adopt(&runLoop);
}

tresult HostPlugFrame::queryInterface(const TUID queryIid, void** obj) {
    if (obj != nullptr && iidEqual(queryIid, Linux::IRunLoop::iid)) {
        // The reference is counted on the loop, because the pointer handed out is the loop and not
        // the frame.
        loop->addRef();
        *obj = static_cast<Linux::IRunLoop*>(loop.get());
        return kResultOk;
    }
    return HostObject<IPlugFrame>::queryInterface(queryIid, obj);
}

tresult HostPlugFrame::resizeView(IPlugView* view, ViewRect* newSize) {
    if (newSize == nullptr) return kInvalidArgument;
    ++resizeCount;
    if (onResize) onResize(view, *newSize);
    return kResultOk;
}

}  // namespace vl::host
