// Between raw MIDI channel messages and the plug-in's note events: note-on,
// note-off, polyphonic pressure and (outgoing only) control change.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vst3/vst/Event.h"

namespace vl::host {

class MidiCodec {
public:
    // [audio] A note-on (velocity above 0), note-off (or note-on with
    // velocity 0) or polyphonic pressure message as an event at `offset`,
    // with no note id. False for anything else.
    static bool toEvent(const std::uint8_t* bytes, std::size_t size, std::int32_t offset,
                        Steinberg::Vst::Event& event) noexcept;
    // [audio] The message for an event in `bytes`; returns its length, 0 for
    // an event MIDI cannot carry. A note-on keeps a velocity of at least 1,
    // since velocity 0 would turn it into a note-off.
    static std::size_t toMidi(const Steinberg::Vst::Event& event, std::uint8_t bytes[3]) noexcept;
};

}  // namespace vl::host
