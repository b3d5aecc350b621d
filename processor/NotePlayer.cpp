/*
 * Keeps one slot per channel and pitch and turns only the first hold and the last release of a
 * slot into events; the holds and releases between them just change its count. A refused note-off
 * puts the slot on the owed list, while the slot keeps the velocity and id from which the event is
 * rebuilt later, either in bulk or just before the same slot starts again. HeldChord sits on top
 * and remembers which notes were accepted, so that its releases match its holds one for one.
 */
#include "NotePlayer.h"

#include <algorithm>

namespace vl {
namespace {

using Steinberg::Vst::Event;

Event makeEvent(Event::EventTypes type, std::int32_t sampleOffset) noexcept {
    Event e{};
    e.busIndex = 0;
    e.sampleOffset = sampleOffset;
    e.ppqPosition = 0;
    e.flags = 0;
    e.type = type;
    return e;
}

float toFloatVelocity(std::uint8_t velocity) noexcept { return static_cast<float>(velocity) / 127.0f; }

// Guards the slot index: channel 15 and pitch 127 give 15 * 128 + 127 = 2047, the last slot.
bool inRange(std::uint8_t channel, std::uint8_t pitch) noexcept {
    return channel < NotePlayer::kChannels && pitch < NotePlayer::kPitches;
}

// Recovers channel and pitch from the slot: 188 is channel 1, pitch 60.
Event noteOff(std::uint32_t slot, std::uint8_t velocity, std::int32_t noteId, std::int32_t sampleOffset) noexcept {
    Event e = makeEvent(Event::kNoteOffEvent, sampleOffset);
    e.noteOff.channel = static_cast<Steinberg::int16>(slot / NotePlayer::kPitches);
    e.noteOff.pitch = static_cast<Steinberg::int16>(slot % NotePlayer::kPitches);
    e.noteOff.velocity = toFloatVelocity(velocity);
    e.noteOff.noteId = noteId;
    e.noteOff.tuning = 0.0f;
    return e;
}

}  // namespace

// Callers have already brought the slot's holder count to 0. The refused event itself is dropped;
// its velocity and id stay in the slot until the note-off is sent or forgiven.
void NotePlayer::end(Steinberg::Vst::IEventList& out, std::uint32_t slot, Event& e) noexcept {
    --soundingNotes;
    if (out.addEvent(e) == Steinberg::kResultOk) return;
    // At most one entry per slot: a slot leaves the list before it is owed again.
    sounding[slot].owed = true;
    owed[owedCount++] = static_cast<std::uint16_t>(slot);
}

// Must run before a slot is overwritten for a new note, since that would lose the id and velocity
// of the note-off still owed. On false the caller starts nothing and the debt stands.
bool NotePlayer::settle(Steinberg::Vst::IEventList& out, std::uint32_t slot, std::int32_t sampleOffset) noexcept {
    Sounding& s = sounding[slot];
    if (!s.owed) return true;
    Event e = noteOff(slot, s.velocity, s.noteId, sampleOffset);
    if (out.addEvent(e) != Steinberg::kResultOk) return false;
    forgive(slot);
    return true;
}

void NotePlayer::forgive(std::uint32_t slot) noexcept {
    sounding[slot].owed = false;
    // std::remove keeps the remaining slots in the order they were owed.
    const auto last = std::remove(owed.begin(), owed.begin() + owedCount, static_cast<std::uint16_t>(slot));
    owedCount = static_cast<std::uint32_t>(last - owed.begin());
}

// Compacts the list in place: kept never passes i, so no unread entry is overwritten. With 5, 9,
// 12 owed and only 9 accepted, 5 and 12 remain.
void NotePlayer::sendOwedNow(Steinberg::Vst::IEventList& out, std::int32_t sampleOffset) noexcept {
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < owedCount; ++i) {
        Sounding& s = sounding[owed[i]];
        Event e = noteOff(owed[i], s.velocity, s.noteId, sampleOffset);
        if (out.addEvent(e) == Steinberg::kResultOk)
            s.owed = false;
        else
            owed[kept++] = owed[i];
    }
    owedCount = kept;
}

bool NotePlayer::hold(Steinberg::Vst::IEventList& out, const MidiNote& note, std::int32_t sampleOffset) noexcept {
    if (!inRange(note.channel, note.pitch)) return false;
    Sounding& s = sounding[note.channel * kPitches + note.pitch];
    // A note that already sounds keeps the velocity and id it began with; the new holder's
    // velocity is not used.
    if (s.holders > 0) {
        // At most 8 notes for each of 16 x 128 keys and the mouse: far below the limit.
        if (s.holders == UINT16_MAX) return false;
        ++s.holders;
        return true;
    }
    if (!settle(out, note.channel * kPitches + note.pitch, sampleOffset)) return false;
    // After 2147483647 comes -2147483648, which is handed out once, and then 0.
    const std::int32_t id = nextNoteId;
    // Wraps like 32-bit two's complement; after a negative id counting restarts at 0.
    nextNoteId = id < 0 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(id) + 1u);

    Event e = makeEvent(Event::kNoteOnEvent, sampleOffset);
    e.noteOn.channel = note.channel;
    e.noteOn.pitch = note.pitch;
    e.noteOn.tuning = 0.0f;
    e.noteOn.velocity = toFloatVelocity(note.velocity);
    e.noteOn.length = 0;
    e.noteOn.noteId = id;
    if (out.addEvent(e) != Steinberg::kResultOk) return false;
    // The slot is written only once the list has taken the note-on, so a refused note leaves no
    // holder behind.
    s = Sounding{1, note.velocity, false, id};
    ++soundingNotes;
    return true;
}

void NotePlayer::letGo(Steinberg::Vst::IEventList& out, std::uint8_t channel, std::uint8_t pitch,
                       std::int32_t sampleOffset) noexcept {
    if (!inRange(channel, pitch)) return;
    Sounding& s = sounding[channel * kPitches + pitch];
    // Testing for 0 first keeps the unsigned count from wrapping to 65535. With two holders the
    // count drops to 1 and the note sounds on; with one it reaches 0 and the note ends.
    if (s.holders == 0 || --s.holders > 0) return;
    const std::uint32_t slot = channel * kPitches + pitch;
    Event e = noteOff(slot, s.velocity, s.noteId, sampleOffset);
    end(out, slot, e);
}

bool NotePlayer::holdPassed(Steinberg::Vst::IEventList& out, const Event& noteOn, std::uint8_t velocity) noexcept {
    const auto slot =
        static_cast<std::uint32_t>(noteOn.noteOn.channel) * kPitches + static_cast<std::uint32_t>(noteOn.noteOn.pitch);
    Sounding& s = sounding[slot];
    if (s.holders > 0) {
        if (s.holders == UINT16_MAX) return false;
        ++s.holders;
        return true;
    }
    if (!settle(out, slot, noteOn.sampleOffset)) return false;
    // addEvent takes a non-const reference, so the caller's event is copied first.
    Event e = noteOn;
    if (out.addEvent(e) != Steinberg::kResultOk) return false;
    s = Sounding{1, velocity, false, noteOn.noteOn.noteId};
    ++soundingNotes;
    return true;
}

void NotePlayer::letGoPassed(Steinberg::Vst::IEventList& out, Event e) noexcept {
    // The event type decides which member of the event's union holds the channel, pitch and id.
    const bool isOn = e.type == Event::kNoteOnEvent;
    const auto channel = static_cast<std::uint32_t>(isOn ? e.noteOn.channel : e.noteOff.channel);
    const auto pitch = static_cast<std::uint32_t>(isOn ? e.noteOn.pitch : e.noteOff.pitch);
    const std::uint32_t slot = channel * kPitches + pitch;
    Sounding& s = sounding[slot];
    if (s.holders == 0 || --s.holders > 0) return;
    // A note-on at velocity 0 ends only a note of its own id as it came;
    // another holder's note gets a note-off.
    if (isOn && e.noteOn.noteId != s.noteId)
        e = noteOff(slot, s.velocity, s.noteId, e.sampleOffset);
    else
        (isOn ? e.noteOn.noteId : e.noteOff.noteId) = s.noteId;
    // If the list refuses a note-on at velocity 0 here, it leaves later as an ordinary note-off,
    // rebuilt from the slot.
    end(out, slot, e);
}

void NotePlayer::adopt(std::uint8_t channel, std::uint8_t pitch, std::uint8_t velocity, std::int32_t noteId) noexcept {
    if (!inRange(channel, pitch)) return;
    const std::uint32_t slot = channel * kPitches + pitch;
    Sounding& s = sounding[slot];
    if (s.holders > 0) {
        // At the limit the count stays where it is instead of wrapping to 0.
        if (s.holders < UINT16_MAX) ++s.holders;
        return;
    }
    // The key's note-on left after any note-off owed here, which would now end it.
    if (s.owed) forgive(slot);
    // No event is added, as the note already sounds; the given id is stored so that the later
    // note-off names that note.
    s = Sounding{1, velocity, false, noteId};
    ++soundingNotes;
}

std::uint32_t NotePlayer::holders(std::uint8_t channel, std::uint8_t pitch) const noexcept {
    return inRange(channel, pitch) ? sounding[channel * kPitches + pitch].holders : 0;
}

void HeldChord::start(NotePlayer& player, Steinberg::Vst::IEventList& out, const MidiNote* notes,
                      std::uint32_t noteCount, std::int32_t sampleOffset) noexcept {
    if (notes == nullptr) return;
    // The room check comes before hold, so a note that could not be remembered is never held. A
    // pitch listed twice is held and stored twice, and release lets go of it twice.
    for (std::uint32_t i = 0; i < noteCount && count < held.size(); ++i)
        if (player.hold(out, notes[i], sampleOffset)) held[count++] = Held{notes[i].channel, notes[i].pitch};
}

void HeldChord::release(NotePlayer& player, Steinberg::Vst::IEventList& out, std::int32_t sampleOffset) noexcept {
    for (std::uint32_t i = 0; i < count; ++i) player.letGo(out, held[i].channel, held[i].pitch, sampleOffset);
    // With the count at 0, a second release does nothing.
    count = 0;
}

}  // namespace vl
