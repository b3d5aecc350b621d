// What a synthesizer on the other end of a MIDI connection can receive: a
// channel 0..15, a pitch 0..127 and a velocity 0..127.
#pragma once

#include "choices/MidiNote.h"

namespace vl {

inline constexpr std::uint8_t kMaxMidiChannel = 15;
inline constexpr std::uint8_t kMaxMidiValue = 127;

// [any] False for a note whose channel or pitch no MIDI message can carry;
// otherwise true, with a velocity above 127 lowered to 127.
inline bool makePlayable(MidiNote& note) noexcept {
    if (note.channel > kMaxMidiChannel || note.pitch > kMaxMidiValue) return false;
    if (note.velocity > kMaxMidiValue) note.velocity = kMaxMidiValue;
    return true;
}

// [any] The MIDI velocity of a note-on's velocity, which is above 0: the
// nearest, but at least 1, since a note-on at 0 ends its note.
inline std::uint8_t midiVelocity(float velocity) noexcept {
    if (velocity >= 1.0f) return kMaxMidiValue;
    const auto nearest = static_cast<std::uint8_t>(velocity * 127.0f + 0.5f);
    return nearest > 0 ? nearest : 1;
}

}  // namespace vl
