// Emits note events into the host's output list and counts, per channel and
// pitch, who holds each sounding note: the mouse's chord, every key that
// plays it, and a key of "Event In" that passes through. The first holder
// starts the note, the last one to let go ends it, so a pitch shared by two
// holders sounds once and gets one note-off.
//
// A note-off the list refuses (or that comes where there is no list) is
// owed: it leaves at offset 0 of the next block through sendOwed, so no
// note is left sounding.
#pragma once

#include <array>
#include <cstdint>

#include "../vst3/vst/IEventList.h"
#include "choices/MidiNote.h"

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
    // and velocity, or owes it when the list refuses it. A note nobody holds
    // is left alone.
    void letGo(Steinberg::Vst::IEventList& out, std::uint8_t channel, std::uint8_t pitch,
               std::int32_t sampleOffset) noexcept;
    // A key's note-on passing through as a holder of its channel and pitch
    // (in range; `velocity` is its MIDI velocity): the first holder adds the
    // event as it came and keeps its id; later ones add nothing. False when
    // the list refused it: the key does not hold.
    bool holdPassed(Steinberg::Vst::IEventList& out, const Steinberg::Vst::Event& noteOn,
                    std::uint8_t velocity) noexcept;
    // A passing key's note-off (or note-on at velocity 0) letting go: the
    // last holder adds the event as it came but with the id of the note-on
    // that sounds, so it ends that note.
    void letGoPassed(Steinberg::Vst::IEventList& out, Steinberg::Vst::Event noteOff) noexcept;
    // Counts a note that already sounds, started by a key that passed
    // through before it was counted, as held once more (once, if it was not).
    void adopt(std::uint8_t channel, std::uint8_t pitch, std::uint8_t velocity, std::int32_t noteId) noexcept;
    // Adds the owed note-offs at `sampleOffset`, in the order they were owed;
    // those the list refuses stay owed.
    void sendOwed(Steinberg::Vst::IEventList& out, std::int32_t sampleOffset) noexcept {
        if (owedCount > 0) sendOwedNow(out, sampleOffset);
    }
    // How many hold the note (0: it does not sound).
    std::uint32_t holders(std::uint8_t channel, std::uint8_t pitch) const noexcept;
    // How many notes sound.
    std::uint32_t soundingCount() const noexcept { return soundingNotes; }

private:
    struct Sounding {
        std::uint16_t holders = 0;
        std::uint8_t velocity = 0;
        bool owed = false;  // nobody holds it, but its note-off has not left yet
        std::int32_t noteId = 0;
    };
    static constexpr std::uint32_t kSlots = kChannels * kPitches;

    // The last holder has gone: adds the note-off `e`, or owes it.
    void end(Steinberg::Vst::IEventList& out, std::uint32_t slot, Steinberg::Vst::Event& e) noexcept;
    // Adds an owed note-off of the slot before it starts again; false when refused.
    bool settle(Steinberg::Vst::IEventList& out, std::uint32_t slot, std::int32_t sampleOffset) noexcept;
    void sendOwedNow(Steinberg::Vst::IEventList& out, std::int32_t sampleOffset) noexcept;
    // The slot owes nothing any more.
    void forgive(std::uint32_t slot) noexcept;

    std::int32_t nextNoteId = 0;
    std::array<Sounding, kSlots> sounding{};
    std::uint32_t soundingNotes = 0;
    std::array<std::uint16_t, kSlots> owed{};  // slots owing a note-off, in the order owed
    std::uint32_t owedCount = 0;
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
