// The host's frame around a plug-in view: answers resize requests and hands
// out the host's run loop.
#pragma once

#include <functional>

#include "HostObject.h"
#include "HostRunLoop.h"
#include "vst3/gui/IPlugView.h"

namespace vl::host {

// [main] queryInterface also answers Linux::IRunLoop with the loop given at
// construction (the frame holds a reference to it).
class HostPlugFrame final : public HostObject<Steinberg::IPlugFrame> {
public:
    using ResizeCallback = std::function<void(Steinberg::IPlugView* view, const Steinberg::ViewRect& rect)>;

    explicit HostPlugFrame(HostRunLoop& loop);

    Steinberg::tresult queryInterface(const Steinberg::TUID queryIid, void** obj) override;
    // Calls the resize callback (if set) and answers kResultOk; a null
    // rectangle is kInvalidArgument.
    Steinberg::tresult resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    void setResizeCallback(ResizeCallback callback) { onResize = std::move(callback); }
    HostRunLoop& runLoop() const noexcept { return *loop; }
    int resizeRequests() const noexcept { return resizeCount; }

private:
    Ref<HostRunLoop> loop;
    ResizeCallback onResize;
    int resizeCount = 0;
};

}  // namespace vl::host
