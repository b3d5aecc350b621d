// The 8-byte note record used everywhere: chord builders produce it, the
// note message carries it byte for byte, the processor remembers it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vl {

struct MidiNote {
    std::uint8_t flag = 1;      // always 1; no receiver interprets it
    std::uint8_t channel = 0;   // event channel; chord builders write 0
    std::uint8_t pitch = 0;     // MIDI note number 0..127
    std::uint8_t velocity = 0;  // 0..127; sent as velocity / 127
    std::int32_t noteId = 0;    // 0 except in the processor's list of sounding notes

    friend bool operator==(const MidiNote&, const MidiNote&) = default;
};

// [any] A pitch moved by the fewest whole octaves into 0..127: at the edges
// of the range a chord keeps every note, only more closely voiced.
constexpr std::uint8_t intoMidiRange(std::int64_t pitch) noexcept {
    if (pitch < 0) pitch += (-pitch + 11) / 12 * 12;
    if (pitch > 127) pitch -= (pitch - 127 + 11) / 12 * 12;
    return static_cast<std::uint8_t>(pitch);
}

static_assert(sizeof(MidiNote) == 8, "MidiNote travels byte for byte in the note message");
static_assert(offsetof(MidiNote, channel) == 1 && offsetof(MidiNote, pitch) == 2 && offsetof(MidiNote, velocity) == 3 &&
              offsetof(MidiNote, noteId) == 4);

}  // namespace vl
