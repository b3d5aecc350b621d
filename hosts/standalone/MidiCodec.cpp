/*
 * Translates between raw MIDI bytes and the plug-in's events and controller values, keeping no
 * state between calls. On the way in, toEvent and toController take different status bytes and
 * answer false for the rest, so a caller can try one after the other. Both check only for enough
 * bytes and mask the data bytes to 7 bits; isMessage is the strict test of length and content. On
 * the way out, toMidi checks ranges before it narrows to bytes, and a length of 0 means there is
 * nothing to send.
 */
#include "MidiCodec.h"

#include <cmath>

#include "vst3/vst/IMidiMapping.h"

namespace vl::host {

using Steinberg::Vst::Event;

namespace {

// Rounds to the nearest step and clamps before narrowing: 0.5 gives 63.5, so 64, while 1.1 gives
// 140, which unclamped would be 0x8C, a status byte. With lowest 1, a velocity of 0.003 becomes 1
// instead of 0.
std::uint8_t seven(float unit, int lowest) noexcept {
    const long v = std::lround(unit * 127.0f);
    return static_cast<std::uint8_t>(v < lowest ? lowest : v > 127 ? 127 : v);
}

bool inRange(int channel, int pitch) noexcept { return channel >= 0 && channel < 16 && pitch >= 0 && pitch < 128; }

bool isData(int value) noexcept { return value >= 0 && value < 128; }

// The message for a controller event: a control change, channel pressure,
// pitch bend (value the lower 7 bits, value2 the upper), program change,
// polyphonic pressure (value the pitch, value2 the pressure) or MTC quarter frame.
std::size_t controllerToMidi(const Steinberg::Vst::LegacyMIDICCOutEvent& cc, std::uint8_t bytes[3]) noexcept {
    using namespace Steinberg::Vst;
    // The channel is merged into the status byte with OR, so one out of range would change the
    // message: a pitch bend on channel 16 would start with 0xF0, a system exclusive. value2 must
    // be in range even for the messages that do not send it.
    if (cc.channel < 0 || cc.channel > 15 || !isData(cc.value) || !isData(cc.value2)) return 0;
    const auto channel = static_cast<std::uint8_t>(cc.channel);
    const auto value = static_cast<std::uint8_t>(cc.value);
    const auto value2 = static_cast<std::uint8_t>(cc.value2);
    auto message = [&](int status, std::uint8_t a, std::uint8_t b, std::size_t size) {
        bytes[0] = static_cast<std::uint8_t>(status);
        bytes[1] = a;
        bytes[2] = b;
        return size;
    };
    if (cc.controlNumber < 128) return message(0xB0 | channel, cc.controlNumber, value, 3);
    switch (cc.controlNumber) {
        case kAfterTouch:
            // The third byte is written as 0 but not counted in the length.
            return message(0xD0 | channel, value, 0, 2);
        case kPitchBend:
            return message(0xE0 | channel, value, value2, 3);
        case kCtrlProgramChange:
            return message(0xC0 | channel, value, 0, 2);
        case kCtrlPolyPressure:
            return message(0xA0 | channel, value, value2, 3);
        case kCtrlQuarterFrame:
            // A system message, so the channel, though checked above, is not sent.
            return message(0xF1, value, 0, 2);
        default:
            return 0;
    }
}

}  // namespace

bool MidiCodec::toEvent(const std::uint8_t* bytes, std::size_t size, std::int32_t offset, Event& event) noexcept {
    if (bytes == nullptr || size < 3) return false;
    const int status = bytes[0] & 0xF0;
    const auto channel = static_cast<Steinberg::int16>(bytes[0] & 0x0F);
    const auto pitch = static_cast<Steinberg::int16>(bytes[1] & 0x7F);
    const float value = static_cast<float>(bytes[2] & 0x7F) / 127.0f;
    // The event is overwritten before the kind is known, so it is changed even when the last
    // branch answers false.
    event = Event{};
    event.busIndex = 0;
    event.sampleOffset = offset;
    event.flags = Event::kIsLive;
    // A note-on with velocity 0 falls through to the note-off branch and gets release velocity 0.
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

bool MidiCodec::isMessage(const std::uint8_t* bytes, std::size_t size) noexcept {
    // Data bytes without a status byte of their own (running status) are refused.
    if (bytes == nullptr || size == 0 || bytes[0] < 0x80) return false;
    const std::uint8_t status = bytes[0];
    std::size_t length = 0;
    if (status < 0xF0) {
        length = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
    } else if (status == 0xF0) {
        length = size;
        if (size < 2 || bytes[size - 1] != 0xF7) return false;
        --size;  // the data bytes lie between the two
    } else if (status == 0xF1 || status == 0xF3) {
        length = 2;
    } else if (status == 0xF2) {
        length = 3;
    } else if (status == 0xF6 || status >= 0xF8) {
        length = 1;
    } else {
        return false;  // 0xF4, 0xF5 are undefined, 0xF7 ends an exclusive message
    }
    // An exact match, so a cut-off message fails and so do two messages in one buffer: 0x90 60 100
    // passes, but with one byte more or less it does not.
    if (status != 0xF0 && size != length) return false;
    // For system exclusive this also refuses a real-time byte such as 0xF8 in the middle.
    for (std::size_t i = 1; i < size; ++i)
        if (bytes[i] >= 0x80) return false;
    return true;
}

bool MidiCodec::toController(const std::uint8_t* bytes, std::size_t size, MidiController& controller) noexcept {
    if (bytes == nullptr || size < 2) return false;
    const int status = bytes[0] & 0xF0;
    controller.channel = bytes[0] & 0x0F;
    // Channel pressure has only two bytes, so it is handled before the size check that the
    // three-byte messages need.
    if (status == 0xD0) {
        controller.control = Steinberg::Vst::kAfterTouch;
        controller.normalized = (bytes[1] & 0x7F) / 127.0;
        return true;
    }
    if (size < 3) return false;
    if (status == 0xB0) {
        controller.control = bytes[1] & 0x7F;
        controller.normalized = (bytes[2] & 0x7F) / 127.0;
    } else if (status == 0xE0) {
        controller.control = Steinberg::Vst::kPitchBend;
        // The first data byte holds the low 7 bits: 0x00 0x40 is 64 << 7 = 8192, about 0.50003,
        // the centre, and 0x7F 0x7F is 16383, exactly 1.0.
        controller.normalized = ((bytes[1] & 0x7F) | (bytes[2] & 0x7F) << 7) / 16383.0;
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
            return controllerToMidi(event.midiCCOut, bytes);
        default:
            return 0;
    }
}

}  // namespace vl::host
