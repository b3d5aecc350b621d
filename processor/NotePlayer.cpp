/*
 * Turns holds and releases into note-ons and note-offs through one table with a slot per channel
 * and pitch. A slot's holder count leaves 0 once a note-on is out, and the note-off is made when
 * the count is back at 0. A refused note-off puts its slot in a queue linked through the same
 * table. A later note-on for that slot goes out only after the owed note-off, which would
 * otherwise end the new note. HeldChord records the holds that succeeded, so that each is let go
 * once.
 */
#include "NotePlayer.h"

#include <bit>

#include "EventStores.h"

namespace vl {
namespace {

using Steinberg::Vst::Event;

// The MIDI velocity of a note-off's velocity: the nearest, 0 for none.
std::uint8_t releaseVelocity(float velocity) noexcept {
    // Written as a negation so that NaN, which fails every compare, gives 0 here and never reaches
    // the cast below.
    if (!(velocity > 0.0f)) return 0;
    if (velocity >= 1.0f) return 127;
    return static_cast<std::uint8_t>(velocity * 127.0f + 0.5f);
}

bool inRange(std::uint8_t channel, std::uint8_t pitch) noexcept {
    return channel < NotePlayer::kChannels && pitch < NotePlayer::kPitches;
}

// Channel 2, pitch 60 is slot 2 * 128 + 60 = 316. The arguments must be in range, since the result
// indexes the table unchecked.
std::uint32_t slotOf(Steinberg::int16 channel, Steinberg::int16 pitch) noexcept {
    return static_cast<std::uint32_t>(channel) * NotePlayer::kPitches + static_cast<std::uint32_t>(pitch);
}

Event noteOff(std::uint32_t slot, std::uint8_t velocity, std::int32_t noteId, std::int32_t sampleOffset) noexcept {
    // Undoes slotOf: slot 316 gives channel 2 in the low 16 bits and pitch 60 in the high ones.
    const std::uint32_t channelAndPitch = slot / NotePlayer::kPitches | slot % NotePlayer::kPitches << 16;
    Event e;
    writeEventHead(e, sampleOffset, Event::kNoteOffEvent,
                   eventPair(channelAndPitch, std::bit_cast<std::uint32_t>(kEventVelocity[velocity])));
    writeEventTail(e, eventPair(static_cast<std::uint32_t>(noteId), 0), 0);  // no tuning
    return e;
}

// The slot of a key's note-on or note-off.
std::uint32_t slotOfKey(const Event& e) noexcept {
    return e.type == Event::kNoteOnEvent ? slotOf(e.noteOn.channel, e.noteOn.pitch)
                                         : slotOf(e.noteOff.channel, e.noteOff.pitch);
}

}  // namespace

bool NotePlayer::sendOwedOff(Steinberg::Vst::IEventList& out, std::uint32_t slot, std::int32_t sampleOffset) noexcept {
    Event off = noteOff(slot, sounding[slot].velocity, sounding[slot].noteId, sampleOffset);
    if (out.addEvent(off) != Steinberg::kResultOk) return false;
    forgive(slot);
    return true;
}

bool NotePlayer::release(std::uint32_t slot) noexcept {
    Sounding& s = sounding[slot];
    // The test for 0 comes first, since a decrement there would wrap the byte to 255 holders.
    return s.holders > 0 && --s.holders == 0;
}

void NotePlayer::end(Steinberg::Vst::IEventList& out, std::uint32_t slot, Event& e) noexcept {
    // The note stops counting as sounding even when its note-off is refused; from then on the
    // queue answers for it.
    --soundingNotes;
    if (out.addEvent(e) != Steinberg::kResultOk) owe(slot);
}

void NotePlayer::owe(std::uint32_t slot) noexcept {
    // At most once per slot: a slot leaves the queue before it is owed again.
    const auto owing = static_cast<std::uint16_t>(slot);
    // Marks the slot as the queue's end, which also makes owed() true. Owing slots 5 and then 9
    // gives firstOwed 5, 5 pointing to 9, and 9 holding kLastOwed.
    sounding[slot].nextOwed = kLastOwed;
    if (owedCount == 0)
        firstOwed = owing;
    else
        sounding[lastOwed].nextOwed = owing;
    lastOwed = owing;
    ++owedCount;
}

void NotePlayer::forgive(std::uint32_t slot) noexcept {
    std::uint16_t before = kLastOwed;
    // The slot must be in the queue: otherwise the walk would reach kLastOwed and index past the
    // table. Callers test owed() first.
    for (std::uint16_t at = firstOwed; at != slot; at = sounding[at].nextOwed) before = at;
    unlinkOwed(before, static_cast<std::uint16_t>(slot));
}

void NotePlayer::unlinkOwed(std::uint16_t before, std::uint16_t slot) noexcept {
    const std::uint16_t next = sounding[slot].nextOwed;
    if (before == kLastOwed)
        firstOwed = next;
    else
        sounding[before].nextOwed = next;
    // When the slot was the only one, `before` is kLastOwed, so both ends return to their empty
    // state.
    if (lastOwed == slot) lastOwed = before;
    sounding[slot].nextOwed = kNotOwed;
    --owedCount;
}

void NotePlayer::sendOwedNow(Steinberg::Vst::IEventList& out, std::int32_t sampleOffset) noexcept {
    std::uint16_t before = kLastOwed;
    for (std::uint16_t at = firstOwed; at != kLastOwed;) {
        const Sounding& s = sounding[at];
        // Read before unlinkOwed overwrites the link with kNotOwed.
        const std::uint16_t next = s.nextOwed;
        Event e = noteOff(at, s.velocity, s.noteId, sampleOffset);
        if (out.addEvent(e) == Steinberg::kResultOk)
            unlinkOwed(before, at);
        else
            before = at;
        at = next;
    }
}

bool NotePlayer::hold(Steinberg::Vst::IEventList& out, Event& noteOn, std::uint8_t velocity) noexcept {
    const std::uint32_t slot = slotOf(noteOn.noteOn.channel, noteOn.noteOn.pitch);
    if (sounding[slot].holders > 0) return holdAgain(slot);
    return start(out, slot, noteOn, velocity);
}

bool NotePlayer::pass(Steinberg::Vst::IEventList& out, Event& noteOn, std::uint8_t velocity) noexcept {
    const std::uint32_t slot = slotOf(noteOn.noteOn.channel, noteOn.noteOn.pitch);
    // The holder count stays untouched, so holders() still answers 0 for this note.
    if (!send(out, slot, noteOn)) return false;
    // For passedId and adopt: nobody holds it.
    sounding[slot].noteId = noteOn.noteOn.noteId;
    sounding[slot].velocity = velocity;
    return true;
}

void NotePlayer::letGo(Steinberg::Vst::IEventList& out, std::uint8_t channel, std::uint8_t pitch,
                       std::int32_t sampleOffset) noexcept {
    if (!inRange(channel, pitch)) return;
    const std::uint32_t slot = channel * kPitches + pitch;
    if (!release(slot)) return;
    Event e = noteOff(slot, sounding[slot].velocity, sounding[slot].noteId, sampleOffset);
    end(out, slot, e);
}

void NotePlayer::letGo(Steinberg::Vst::IEventList& out, Event& released, std::int32_t sampleOffset) noexcept {
    const std::uint32_t slot = slotOfKey(released);
    if (!release(slot)) return;
    makeNoteOff(released, sounding[slot].noteId, sampleOffset);
    end(out, slot, released);
}

void NotePlayer::oweRelease(const Event& e) noexcept {
    const std::uint32_t slot = slotOfKey(e);
    Sounding& s = sounding[slot];
    // A held note gets its note-off from its last holder, and a slot already in the queue would
    // break the links if added twice.
    if (s.holders > 0 || s.owed()) return;
    const bool isOn = e.type == Event::kNoteOnEvent;
    s.velocity = isOn ? 0 : releaseVelocity(e.noteOff.velocity);
    s.noteId = isOn ? e.noteOn.noteId : e.noteOff.noteId;
    owe(slot);
}

void NotePlayer::makeNoteOff(Event& e, std::int32_t noteId, std::int32_t sampleOffset) noexcept {
    if (e.type == Event::kNoteOnEvent) {
        // Copied first because noteOn and noteOff share storage in the event: writing the
        // note-off's fields would overwrite the note-on's before they are read.
        const Steinberg::Vst::NoteOnEvent on = e.noteOn;
        e.type = Event::kNoteOffEvent;
        e.noteOff.channel = on.channel;
        e.noteOff.pitch = on.pitch;
        e.noteOff.velocity = 0.0f;
        e.noteOff.tuning = on.tuning;
    }
    e.noteOff.noteId = noteId;
    e.sampleOffset = sampleOffset;
}

void NotePlayer::adopt(std::uint8_t channel, std::uint8_t pitch) noexcept {
    if (!inRange(channel, pitch)) return;
    const std::uint32_t slot = channel * kPitches + pitch;
    Sounding& s = sounding[slot];
    if (s.holders > 0) {
        // At 255 the count stays, as one more would wrap it to 0 and read as nobody holding the
        // note.
        if (s.holders < kMostHolders) ++s.holders;
        return;
    }
    // The key's note-on left after any note-off owed here, which would now end it.
    if (s.owed()) forgive(slot);
    s.holders = 1;
    ++soundingNotes;
}

std::int32_t NotePlayer::noteIdAt(std::uint8_t channel, std::uint8_t pitch) const noexcept {
    // holders() answers 0 for a channel or pitch out of range, so the table is indexed only with
    // valid ones.
    return holders(channel, pitch) > 0 ? sounding[channel * kPitches + pitch].noteId : kNoId;
}

void HeldChord::start(NotePlayer& player, Steinberg::Vst::IEventList& out, const MidiNote* notes,
                      std::uint32_t noteCount, std::int32_t sampleOffset) noexcept {
    if (notes != nullptr)
        startEach(player, out, noteCount, sampleOffset, [notes](std::uint32_t i) { return notes[i]; });
}

void HeldChord::release(NotePlayer& player, Steinberg::Vst::IEventList& out, std::int32_t sampleOffset) noexcept {
    // `held` lists only the notes the player agreed to hold, so each letGo here matches one
    // earlier hold and takes no other holder's share.
    for (std::uint32_t i = 0; i < count; ++i) player.letGo(out, held[i].channel, held[i].pitch, sampleOffset);
    count = 0;
}

}  // namespace vl
