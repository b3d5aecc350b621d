// MIDI controllers as a host hands them to the plug-in (parameter changes,
// found through IMidiMapping and normalised as the SDK's MIDI wrappers do)
// and as they leave it (LegacyMIDICCOutEvent), so expectations read as lists.
#pragma once

#include <ostream>
#include <vector>

#include "hosts/common/HostParameterChanges.h"
#include "vst3/vst/Event.h"
#include "vst3/vst/IMidiMapping.h"

namespace vl::test {

// One controller message: a control change (0..127), channel pressure
// (128) or pitch bend (129, 14 bits), at an offset.
struct Controller {
    int channel;
    int control;
    int value;
    int offset = 0;

    friend bool operator==(const Controller&, const Controller&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Controller& c) {
        return os << "ch" << c.channel << " ctl" << c.control << "=" << c.value << " @" << c.offset;
    }
};

inline double normalizedOf(const Controller& c) {
    return c.control == Steinberg::Vst::kPitchBend ? c.value / 16383.0 : c.value / 127.0;
}

inline Steinberg::Vst::ParamID mappedId(Steinberg::Vst::IMidiMapping& mapping, int channel, int control) {
    Steinberg::Vst::ParamID id = Steinberg::Vst::kNoParamId;
    mapping.getMidiControllerAssignment(0, static_cast<Steinberg::int16>(channel),
                                        static_cast<Steinberg::int16>(control), id);
    return id;
}

// Adds the messages as a host does: each to its parameter's queue.
inline void addControllers(Steinberg::Vst::IMidiMapping& mapping, host::HostParameterChanges& changes,
                           const std::vector<Controller>& messages) {
    for (const Controller& c : messages)
        changes.add(mappedId(mapping, c.channel, c.control), c.offset, normalizedOf(c));
}

// The controllers of an event list, in order, each value joined from its
// two 7-bit halves (the second is 0 but for pitch bend); other events left out.
inline std::vector<Controller> controllerEvents(const std::vector<Steinberg::Vst::Event>& events) {
    std::vector<Controller> out;
    for (const auto& e : events) {
        if (e.type != Steinberg::Vst::Event::kLegacyMIDICCOutEvent) continue;
        const auto& cc = e.midiCCOut;
        out.push_back({cc.channel, cc.controlNumber, cc.value | cc.value2 << 7, e.sampleOffset});
    }
    return out;
}

}  // namespace vl::test
