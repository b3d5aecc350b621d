#pragma once

#include <functional>

#include "HostMessage.h"
#include "HostObject.h"
#include "vst3/vst/IHostApplication.h"

namespace vl::host {

// The host context handed to initialize: names the host and creates
// messages and attribute lists.
class HostApplication final : public HostObject<Steinberg::Vst::IHostApplication> {
public:
    Steinberg::tresult getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;

    int messagesCreated() const noexcept { return createdCount; }
    // Called with every new message before it is handed out.
    std::function<void(HostMessage&)> onMessageCreated;
    // While set, no message can be created.
    bool refuseMessages = false;

private:
    int createdCount = 0;
};

}  // namespace vl::host
