#pragma once

#include "vst3/gui/IPlugView.h"
#include "vst3/vst/IMessage.h"

namespace vl {

// The editor view as the controller sees it: a host view plus the hooks the
// controller calls. The added operations come after IPlugView's slots.
class IVSTView : public Steinberg::IPlugView {
public:
    virtual ~IVSTView() = default;
    // [main] Every message the controller receives while it holds the view.
    virtual void onHostMessage(Steinberg::Vst::IMessage* message) = 0;
    virtual void setFramerate(Steinberg::int32 framesPerSecond) = 0;
    virtual Steinberg::int32 getFramerate() = 0;
};

}  // namespace vl
