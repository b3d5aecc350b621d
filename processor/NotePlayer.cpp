#include "NotePlayer.h"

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

bool inRange(std::uint8_t channel, std::uint8_t pitch) noexcept {
    return channel < NotePlayer::kChannels && pitch < NotePlayer::kPitches;
}

}  // namespace

bool NotePlayer::hold(Steinberg::Vst::IEventList& out, const MidiNote& note, std::int32_t sampleOffset) noexcept {
    if (!inRange(note.channel, note.pitch)) return false;
    Sounding& s = sounding[note.channel * kPitches + note.pitch];
    if (s.holders > 0) {
        // At most 8 notes for each of 16 x 128 keys and the mouse: far below the limit.
        if (s.holders == UINT16_MAX) return false;
        ++s.holders;
        return true;
    }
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
    s = Sounding{1, note.velocity, id};
    ++soundingNotes;
    return true;
}

void NotePlayer::letGo(Steinberg::Vst::IEventList& out, std::uint8_t channel, std::uint8_t pitch,
                       std::int32_t sampleOffset) noexcept {
    if (!inRange(channel, pitch)) return;
    Sounding& s = sounding[channel * kPitches + pitch];
    if (s.holders == 0 || --s.holders > 0) return;
    --soundingNotes;
    Event e = makeEvent(Event::kNoteOffEvent, sampleOffset);
    e.noteOff.channel = channel;
    e.noteOff.pitch = pitch;
    e.noteOff.velocity = toFloatVelocity(s.velocity);
    e.noteOff.noteId = s.noteId;
    e.noteOff.tuning = 0.0f;
    out.addEvent(e);  // the note is forgotten whatever the list answers
}

std::uint32_t NotePlayer::holders(std::uint8_t channel, std::uint8_t pitch) const noexcept {
    return inRange(channel, pitch) ? sounding[channel * kPitches + pitch].holders : 0;
}

void HeldChord::start(NotePlayer& player, Steinberg::Vst::IEventList& out, const MidiNote* notes,
                      std::uint32_t noteCount, std::int32_t sampleOffset) noexcept {
    if (notes == nullptr) return;
    for (std::uint32_t i = 0; i < noteCount && count < held.size(); ++i)
        if (player.hold(out, notes[i], sampleOffset)) held[count++] = Held{notes[i].channel, notes[i].pitch};
}

void HeldChord::release(NotePlayer& player, Steinberg::Vst::IEventList& out, std::int32_t sampleOffset) noexcept {
    for (std::uint32_t i = 0; i < count; ++i) player.letGo(out, held[i].channel, held[i].pitch, sampleOffset);
    count = 0;
}

}  // namespace vl
