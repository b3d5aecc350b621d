// Between raw MIDI messages and what the plug-in takes and gives: note-on,
// note-off and polyphonic pressure as events; control change, channel
// pressure and pitch bend as the values a host hands over as parameter
// changes; and, outgoing, the plug-in's controller events.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vst3/vst/Event.h"

namespace vl::host {

// A controller message as a host delivers it: the controller number as
// IMidiMapping names it (0..127, kAfterTouch or kPitchBend) and the value
// normalised as the SDK's MIDI wrappers do (value / 127, a 14-bit bend / 16383).
struct MidiController {
    int channel;
    int control;
    double normalized;
};

class MidiCodec {
public:
    // [audio] A note-on (velocity above 0), note-off (or note-on with
    // velocity 0) or polyphonic pressure message as an event at `offset`,
    // with no note id. False for anything else.
    static bool toEvent(const std::uint8_t* bytes, std::size_t size, std::int32_t offset,
                        Steinberg::Vst::Event& event) noexcept;
    // [audio] A control change, channel pressure or pitch bend message as a
    // controller. False for anything else.
    static bool toController(const std::uint8_t* bytes, std::size_t size, MidiController& controller) noexcept;
    // [audio] Whether the bytes are one whole MIDI message: a status byte,
    // then as many data bytes (below 0x80) as it takes, or a system
    // exclusive message from 0xF0 to its 0xF7.
    static bool isMessage(const std::uint8_t* bytes, std::size_t size) noexcept;
    // [audio] The message for an event in `bytes`; returns its length, 0 for
    // an event MIDI cannot carry (also a controller event with a value out
    // of 0..127). A note-on keeps a velocity of at least 1, since velocity 0
    // would turn it into a note-off.
    static std::size_t toMidi(const Steinberg::Vst::Event& event, std::uint8_t bytes[3]) noexcept;
};

}  // namespace vl::host
