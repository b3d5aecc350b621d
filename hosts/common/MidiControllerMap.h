#pragma once

#include <array>

#include "vst3/vst/IEditController.h"
#include "vst3/vst/IMidiMapping.h"

namespace vl::host {

// Which parameter each MIDI controller of event bus 0 is, as the plug-in's
// controller answers through IMidiMapping: a host asks once (and again
// after a restart with kMidiCCAssignmentChanged) and looks the answers up
// while it processes.
class MidiControllerMap {
public:
    static constexpr int kChannels = 16;

    // [main] Asks the controller for every channel and controller number;
    // a controller without IMidiMapping maps nothing.
    void read(Steinberg::Vst::IEditController& controller);
    // [any] The parameter of a controller (0..127 control change,
    // kAfterTouch, kPitchBend); kNoParamId when none or out of range.
    Steinberg::Vst::ParamID find(int channel, int control) const noexcept {
        if (channel < 0 || channel >= kChannels || control < 0 || control >= Steinberg::Vst::kCountCtrlNumber)
            return Steinberg::Vst::kNoParamId;
        return ids[static_cast<std::size_t>(channel * Steinberg::Vst::kCountCtrlNumber + control)];
    }

private:
    std::array<Steinberg::Vst::ParamID, kChannels* Steinberg::Vst::kCountCtrlNumber> ids = filled();
    static constexpr std::array<Steinberg::Vst::ParamID, kChannels * Steinberg::Vst::kCountCtrlNumber> filled() {
        std::array<Steinberg::Vst::ParamID, kChannels * Steinberg::Vst::kCountCtrlNumber> all{};
        all.fill(Steinberg::Vst::kNoParamId);
        return all;
    }
};

}  // namespace vl::host
