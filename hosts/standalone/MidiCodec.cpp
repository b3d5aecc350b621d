#include "MidiCodec.h"

#include <cmath>

namespace vl::host {

using Steinberg::Vst::Event;

namespace {

std::uint8_t seven(float unit, int lowest) noexcept {
    const long v = std::lround(unit * 127.0f);
    return static_cast<std::uint8_t>(v < lowest ? lowest : v > 127 ? 127 : v);
}

bool inRange(int channel, int pitch) noexcept { return channel >= 0 && channel < 16 && pitch >= 0 && pitch < 128; }

}  // namespace

bool MidiCodec::toEvent(const std::uint8_t* bytes, std::size_t size, std::int32_t offset, Event& event) noexcept {
    if (bytes == nullptr || size < 3) return false;
    const int status = bytes[0] & 0xF0;
    const auto channel = static_cast<Steinberg::int16>(bytes[0] & 0x0F);
    const auto pitch = static_cast<Steinberg::int16>(bytes[1] & 0x7F);
    const float value = static_cast<float>(bytes[2] & 0x7F) / 127.0f;
    event = Event{};
    event.busIndex = 0;
    event.sampleOffset = offset;
    event.flags = Event::kIsLive;
    if (status == 0x90 && (bytes[2] & 0x7F) != 0) {
        event.type = Event::kNoteOnEvent;
        event.noteOn = {channel, pitch, 0.0f, value, 0, -1};
    } else if (status == 0x80 || status == 0x90) {
        event.type = Event::kNoteOffEvent;
        event.noteOff = {channel, pitch, value, -1, 0.0f};
    } else if (status == 0xA0) {
        event.type = Event::kPolyPressureEvent;
        event.polyPressure = {channel, pitch, value, -1};
    } else {
        return false;
    }
    return true;
}

std::size_t MidiCodec::toMidi(const Event& event, std::uint8_t bytes[3]) noexcept {
    switch (event.type) {
        case Event::kNoteOnEvent:
            if (!inRange(event.noteOn.channel, event.noteOn.pitch)) return 0;
            bytes[0] = static_cast<std::uint8_t>(0x90 | event.noteOn.channel);
            bytes[1] = static_cast<std::uint8_t>(event.noteOn.pitch);
            bytes[2] = seven(event.noteOn.velocity, 1);
            return 3;
        case Event::kNoteOffEvent:
            if (!inRange(event.noteOff.channel, event.noteOff.pitch)) return 0;
            bytes[0] = static_cast<std::uint8_t>(0x80 | event.noteOff.channel);
            bytes[1] = static_cast<std::uint8_t>(event.noteOff.pitch);
            bytes[2] = seven(event.noteOff.velocity, 0);
            return 3;
        case Event::kPolyPressureEvent:
            if (!inRange(event.polyPressure.channel, event.polyPressure.pitch)) return 0;
            bytes[0] = static_cast<std::uint8_t>(0xA0 | event.polyPressure.channel);
            bytes[1] = static_cast<std::uint8_t>(event.polyPressure.pitch);
            bytes[2] = seven(event.polyPressure.pressure, 0);
            return 3;
        case Event::kLegacyMIDICCOutEvent:
            if (event.midiCCOut.channel < 0 || event.midiCCOut.channel > 15 || event.midiCCOut.controlNumber > 127)
                return 0;
            bytes[0] = static_cast<std::uint8_t>(0xB0 | event.midiCCOut.channel);
            bytes[1] = event.midiCCOut.controlNumber;
            bytes[2] = static_cast<std::uint8_t>(event.midiCCOut.value & 0x7F);
            return 3;
        default:
            return 0;
    }
}

}  // namespace vl::host
