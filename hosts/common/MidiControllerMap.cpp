/*
 * Fills a flat table of parameter ids, one row of controllers per channel, by asking the plug-in's
 * controller for each pair.
 */
#include "MidiControllerMap.h"

#include "HostObject.h"

namespace vl::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

void MidiControllerMap::read(IEditController& controller) {
    // Cleared first, so assignments from an earlier read do not survive where the controller now
    // gives none.
    ids = filled();
    auto mapping = queryRef<IMidiMapping>(&controller);
    if (!mapping) return;
    for (int channel = 0; channel < kChannels; ++channel) {
        for (int control = 0; control < kCountCtrlNumber; ++control) {
            ParamID id = kNoParamId;
            if (mapping->getMidiControllerAssignment(0, static_cast<int16>(channel), static_cast<CtrlNumber>(control),
                                                     id) == kResultTrue)
                ids[static_cast<std::size_t>(channel * kCountCtrlNumber + control)] = id;
        }
    }
}

}  // namespace vl::host
