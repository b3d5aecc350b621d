// The run loop's handler for the wake pipe: hands the pipe's codes to the
// host on the main thread.
#pragma once

#include <functional>
#include <utility>

#include "hosts/common/HostObject.h"
#include "vst3/gui/IRunLoop.h"

namespace vl::host {

class WakeHandler final : public HostObject<Steinberg::Linux::IEventHandler> {
public:
    explicit WakeHandler(std::function<void()> onWake) : onWake(std::move(onWake)) {}
    // [main]
    void onFDIsSet(Steinberg::Linux::FileDescriptor) override {
        if (onWake) onWake();
    }

private:
    std::function<void()> onWake;
};

}  // namespace vl::host
