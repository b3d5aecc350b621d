// Emits note events into the host's output list and counts, per channel and
// pitch, who holds each sounding note: the mouse's chord and every key that
// plays it. The first holder starts the note, the last one to let go ends
// it, so a pitch shared by two chords sounds once and gets one note-off.
#pragma once

#include <array>
#include <cstdint>

#include "../vst3/vst/IEventList.h"
#include "MidiNote.h"

namespace vl {

// [audio] Every operation runs inside process; none allocates.
class NotePlayer {
public:
    static constexpr std::uint32_t kChannels = 16;
    static constexpr std::uint32_t kPitches = 128;

    // Adds a holder of the note's channel and pitch. The first holder adds a
    // note-on (bus 0, the given offset, velocity / 127, held) with the next
    // note id, which is used up whatever the list answers. Returns whether
    // the note is now held: false for a channel or pitch out of range, or a
    // note-on the list refused (nothing will release it).
    bool hold(Steinberg::Vst::IEventList& out, const MidiNote& note, std::int32_t sampleOffset) noexcept;
    // Removes one holder; the last adds the note-off, with the note-on's id
    // and velocity. A note nobody holds is left alone.
    void letGo(Steinberg::Vst::IEventList& out, std::uint8_t channel, std::uint8_t pitch,
               std::int32_t sampleOffset) noexcept;
    // How many hold the note (0: it does not sound).
    std::uint32_t holders(std::uint8_t channel, std::uint8_t pitch) const noexcept;
    // How many notes sound.
    std::uint32_t soundingCount() const noexcept { return soundingNotes; }

private:
    struct Sounding {
        std::uint16_t holders = 0;
        std::uint8_t velocity = 0;
        std::int32_t noteId = 0;
    };

    std::int32_t nextNoteId = 0;
    std::array<Sounding, kChannels * kPitches> sounding{};
    std::uint32_t soundingNotes = 0;
};

// The notes one holder (the mouse's chord, one key) holds, in start order.
// [audio] Like the player it drives.
class HeldChord {
public:
    // Holds the first `count` notes at the offset, remembering those held,
    // up to 8 in all; a strum adds its notes one call at a time.
    void start(NotePlayer& player, Steinberg::Vst::IEventList& out, const MidiNote* notes, std::uint32_t count,
               std::int32_t sampleOffset) noexcept;
    // Lets go of every note held, in start order; then it holds none.
    void release(NotePlayer& player, Steinberg::Vst::IEventList& out, std::int32_t sampleOffset) noexcept;
    bool empty() const noexcept { return count == 0; }

private:
    struct Held {
        std::uint8_t channel;
        std::uint8_t pitch;
    };
    std::array<Held, 8> held{};
    std::uint8_t count = 0;
};

}  // namespace vl
