// A bus of a component as the helper bases keep it.
#pragma once

#include <string>
#include <vector>

#include "../vst/IComponent.h"
#include "../vst/SpeakerArrangement.h"

namespace Steinberg::Vst {

struct Bus {
    std::u16string name;
    MediaType mediaType = kAudio;
    BusDirection direction = kInput;
    BusType busType = kMain;
    uint32 flags = BusInfo::kDefaultActive;
    SpeakerArrangement arrangement = 0;  // audio buses
    int32 channelCount = 0;              // event buses
    bool active = false;                 // the host's activateBus, independent of kDefaultActive

    // Fills the host's record; the name is cut to 127 units and terminated.
    void fillInfo(BusInfo& info) const noexcept;
};

using BusList = std::vector<Bus>;

}  // namespace Steinberg::Vst
