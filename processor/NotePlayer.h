// Emits note events into the host's output list and counts, per channel and
// pitch, who holds each sounding note: the mouse's chord, every key that
// plays it, and a key of "Event In" that passes through. The first holder
// starts the note, the last one to let go ends it, so a pitch shared by two
// holders sounds once and gets one note-off.
//
// Every note that leaves with an id has one of the player's own, so no two
// sounding notes share one: a key passing through with the host's id gets
// the next id here, and its note-off the same; a note without an id (-1)
// stays without.
//
// A note-off the list refuses (or that comes where there is no list) is
// owed: it leaves at offset 0 of the next block through sendOwed, before
// anything else, so no note is left sounding.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "../vst3/vst/IEventList.h"
#include "EventStores.h"
#include "choices/MidiNote.h"

namespace vl {

// Each MIDI velocity byte as a note event carries it, velocity / 127,
// worked out once.
inline constexpr std::array<float, 256> kEventVelocity = [] {
    std::array<float, 256> velocities{};
    for (std::size_t v = 0; v < velocities.size(); ++v) velocities[v] = static_cast<float>(v) / 127.0f;
    return velocities;
}();

// [audio] Every operation runs inside process; none allocates.
class NotePlayer {
public:
    static constexpr std::uint32_t kChannels = 16;
    static constexpr std::uint32_t kPitches = 128;
    static constexpr std::int32_t kNoId = -1;

    // Adds a holder of the note's channel and pitch. The first holder adds a
    // note-on (bus 0, the given offset, velocity / 127, held) with the next
    // note id, which is used up whatever the list answers; a velocity of 0
    // plays at 1, as a note-on at 0 would end the note. Returns whether the
    // note is now held: false for a channel or pitch out of range, or a
    // note-on the list refused (nothing will release it).
    // Inline: every chord's notes start here, one by one.
    bool hold(Steinberg::Vst::IEventList& out, const MidiNote& note, std::int32_t sampleOffset) noexcept {
        if (note.channel >= kChannels || note.pitch >= kPitches) return false;
        const std::uint32_t slot = note.channel * kPitches + note.pitch;
        if (sounding[slot].holders > 0) return holdAgain(slot);
        const std::uint8_t velocity = note.velocity > 0 ? note.velocity : 1;
        if (sounding[slot].owed() && !sendOwedOff(out, slot, sampleOffset)) return false;
        // Built whole, its id with it: see EventStores.h.
        const std::int32_t noteId = takeNoteId();
        // No tuning; held (length 0) until its note-off.
        Steinberg::Vst::Event e;
        writeEventHead(e, sampleOffset, Steinberg::Vst::Event::kNoteOnEvent,
                       eventPair(std::uint32_t{note.channel} | std::uint32_t{note.pitch} << 16, 0));
        writeEventTail(e, eventPair(std::bit_cast<std::uint32_t>(kEventVelocity[velocity]), 0),
                       eventPair(static_cast<std::uint32_t>(noteId), 0));
        if (out.addEvent(e) != Steinberg::kResultOk) return false;
        sounds(slot, velocity, noteId);
        return true;
    }
    // The same for a key's note-on passing through (channel and pitch in
    // range, `velocity` its MIDI velocity, 1 or more): the first holder adds
    // `noteOn`, the caller's copy, with an id of the player's where it has one.
    bool hold(Steinberg::Vst::IEventList& out, Steinberg::Vst::Event& noteOn, std::uint8_t velocity) noexcept;
    // A key's note-on passing as it came, held by nobody in the count: adds
    // `noteOn`, the caller's copy, with an id of the player's where it has
    // one (after a note-off owed on its pitch), and keeps that id and the
    // key's MIDI `velocity` for adopt. False when refused.
    bool pass(Steinberg::Vst::IEventList& out, Steinberg::Vst::Event& noteOn, std::uint8_t velocity) noexcept;
    // Removes one holder; the last adds the note-off, with the note-on's id
    // and velocity, or owes it when the list refuses it. A note nobody holds
    // is left alone.
    void letGo(Steinberg::Vst::IEventList& out, std::uint8_t channel, std::uint8_t pitch,
               std::int32_t sampleOffset) noexcept;
    // The same for a counted key's release (a note-off, or a note-on at
    // velocity 0, in range; the caller's copy, made into what leaves): the
    // last holder adds a note-off at the offset with the release's velocity
    // and tuning and the id of the note that sounds.
    void letGo(Steinberg::Vst::IEventList& out, Steinberg::Vst::Event& release, std::int32_t sampleOffset) noexcept;
    // A release (in range; the caller's copy) of a note nobody holds in the
    // count: a key that passed as it came ends with a note-off of the id it
    // left with (`noteId`); any other release passes as it came but without
    // an id, since the note it ends is none of the player's. Either is owed
    // when refused, as the receiver may still sound the note.
    // Inline: most of these pass at once.
    void passRelease(Steinberg::Vst::IEventList& out, Steinberg::Vst::Event& release, std::int32_t sampleOffset,
                     std::int32_t noteId) noexcept {
        if (noteId != kNoId) {
            makeNoteOff(release, noteId, sampleOffset);
        } else {
            release.sampleOffset = sampleOffset;
            (release.type == Steinberg::Vst::Event::kNoteOnEvent ? release.noteOn.noteId : release.noteOff.noteId) =
                kNoId;
        }
        if (out.addEvent(release) != Steinberg::kResultOk) oweRelease(release);
    }
    // Counts a note that already sounds, started through pass by a key that
    // is counted now, as held once more (once, with the id and velocity
    // pass kept, if it was not).
    void adopt(std::uint8_t channel, std::uint8_t pitch) noexcept;
    // Adds the owed note-offs at `sampleOffset`, in the order they were owed;
    // those the list refuses stay owed.
    void sendOwed(Steinberg::Vst::IEventList& out, std::int32_t sampleOffset) noexcept {
        if (owedCount > 0) sendOwedNow(out, sampleOffset);
    }
    // How many hold the note (0: it does not sound).
    std::uint32_t holders(std::uint8_t channel, std::uint8_t pitch) const noexcept {
        return channel < kChannels && pitch < kPitches ? sounding[channel * kPitches + pitch].holders : 0;
    }
    // The id the note left with; kNoId when it does not sound.
    std::int32_t noteIdAt(std::uint8_t channel, std::uint8_t pitch) const noexcept;
    // The id a key's note-on passing as it came left with (through pass, on
    // this channel and pitch, in range), while nobody holds the note: the
    // slot keeps it until the key is counted or let go.
    std::int32_t passedId(std::uint8_t channel, std::uint8_t pitch) const noexcept {
        return sounding[channel * kPitches + pitch].noteId;
    }
    // How many notes sound.
    std::uint32_t soundingCount() const noexcept { return soundingNotes; }

private:
    static constexpr std::uint32_t kSlots = kChannels * kPitches;
    // The owed note-offs are a queue threaded through their slots: each owing
    // slot names the next one, the last kLastOwed.
    static constexpr std::uint16_t kNotOwed = 0xFFFF;
    static constexpr std::uint16_t kLastOwed = 0xFFFE;
    static_assert(kSlots < kLastOwed);
    // Eight bytes, since there is one for each of the 2048 notes.
    struct Sounding {
        // At most 64 key chords, the mouse's, the progression's and one
        // passing key hold a note, once each unless a chord repeats a pitch:
        // a byte counts them, and a hold past its top is refused.
        std::uint8_t holders = 0;
        std::uint8_t velocity = 0;
        // kNotOwed, or nobody holds it but its note-off has not left yet:
        // the next slot owing one.
        std::uint16_t nextOwed = kNotOwed;
        std::int32_t noteId = 0;

        bool owed() const noexcept { return nextOwed != kNotOwed; }
    };
    static_assert(sizeof(Sounding) == 8);
    static constexpr std::uint8_t kMostHolders = UINT8_MAX;

    // One more holder of a sounding note; false at the limit.
    bool holdAgain(std::uint32_t slot) noexcept {
        Sounding& s = sounding[slot];
        if (s.holders == kMostHolders) return false;
        ++s.holders;
        return true;
    }
    // Adds the note-on `e` after any note-off owed on its slot, with the
    // player's next id unless it has none; false when either is refused.
    bool send(Steinberg::Vst::IEventList& out, std::uint32_t slot, Steinberg::Vst::Event& e) noexcept {
        if (sounding[slot].owed() && !sendOwedOff(out, slot, e.sampleOffset)) return false;
        if (e.noteOn.noteId != kNoId) e.noteOn.noteId = takeNoteId();
        return out.addEvent(e) == Steinberg::kResultOk;
    }
    // The player's next note id, used up.
    std::int32_t takeNoteId() noexcept {
        const std::int32_t id = nextNoteId;
        // Wraps like 32-bit two's complement; after a negative id counting restarts at 0.
        nextNoteId = nextNoteId < 0 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(nextNoteId) + 1u);
        return id;
    }
    // The note-on has left: the slot's first holder, and the note sounds.
    void sounds(std::uint32_t slot, std::uint8_t velocity, std::int32_t noteId) noexcept {
        sounding[slot] = Sounding{1, velocity, kNotOwed, noteId};
        ++soundingNotes;
    }
    // The first holder: sends the note-on `e`, and the note sounds.
    bool start(Steinberg::Vst::IEventList& out, std::uint32_t slot, Steinberg::Vst::Event& e,
               std::uint8_t velocity) noexcept {
        if (!send(out, slot, e)) return false;
        sounds(slot, velocity, e.noteOn.noteId);
        return true;
    }
    // Adds the note-off the slot owes at the offset and forgives it; false,
    // still owed, when the list refuses it.
    bool sendOwedOff(Steinberg::Vst::IEventList& out, std::uint32_t slot, std::int32_t sampleOffset) noexcept;
    // One holder fewer; true when that was the last: the note ends.
    bool release(std::uint32_t slot) noexcept;
    // The note has ended: adds its note-off `e`, or owes it.
    void end(Steinberg::Vst::IEventList& out, std::uint32_t slot, Steinberg::Vst::Event& e) noexcept;
    // The slot's note-off is owed (the slot owes none yet).
    void owe(std::uint32_t slot) noexcept;
    // Owes the refused release `e` of a note nobody holds, unless its slot
    // already owes one or sounds again.
    void oweRelease(const Steinberg::Vst::Event& e) noexcept;
    // Makes a key's release (a note-off, or a note-on at velocity 0) a
    // note-off with this id at this offset.
    static void makeNoteOff(Steinberg::Vst::Event& e, std::int32_t noteId, std::int32_t sampleOffset) noexcept;
    void sendOwedNow(Steinberg::Vst::IEventList& out, std::int32_t sampleOffset) noexcept;
    // The slot owes nothing any more.
    void forgive(std::uint32_t slot) noexcept;
    // Takes the owing `slot` out of the queue, where it follows `before`
    // (kLastOwed: it comes first).
    void unlinkOwed(std::uint16_t before, std::uint16_t slot) noexcept;

    std::int32_t nextNoteId = 0;
    std::array<Sounding, kSlots> sounding{};
    std::uint32_t soundingNotes = 0;
    std::uint32_t owedCount = 0;
    std::uint16_t firstOwed = kLastOwed;  // the slots owing a note-off, in the order owed
    std::uint16_t lastOwed = kLastOwed;
};

// The notes one holder (the mouse's chord, one key) holds, in start order.
// [audio] Like the player it drives.
class HeldChord {
public:
    // Holds the first `count` notes at the offset, remembering those held,
    // up to 8 in all; a strum adds its notes one call at a time.
    void start(NotePlayer& player, Steinberg::Vst::IEventList& out, const MidiNote* notes, std::uint32_t count,
               std::int32_t sampleOffset) noexcept;
    // The same for `count` notes made one at a time: noteAt(i) gives the i-th.
    template <typename NoteAt>
    void startEach(NotePlayer& player, Steinberg::Vst::IEventList& out, std::uint32_t noteCount,
                   std::int32_t sampleOffset, NoteAt&& noteAt) noexcept {
        // The next free place, in a register across the list's calls.
        Held* next = held.data() + count;
        for (std::uint32_t i = 0; i < noteCount && next != held.data() + held.size(); ++i) {
            const MidiNote note = noteAt(i);
            if (!player.hold(out, note, sampleOffset)) continue;
            next->channel = note.channel;
            next->pitch = note.pitch;
            ++next;
        }
        count = static_cast<std::uint8_t>(next - held.data());
    }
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
