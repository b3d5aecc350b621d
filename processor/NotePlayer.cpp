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

}  // namespace

bool NotePlayer::noteOn(Steinberg::Vst::IEventList& out, const MidiNote& note, std::int32_t sampleOffset) noexcept {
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
    if (sounding < soundingNotes.size()) {
        MidiNote remembered = note;
        remembered.noteId = id;
        soundingNotes[sounding++] = remembered;
    }
    return true;
}

void NotePlayer::stopAll(Steinberg::Vst::IEventList& out, std::int32_t sampleOffset) noexcept {
    for (std::uint32_t i = 0; i < sounding; ++i) {
        const MidiNote& n = soundingNotes[i];
        Event e = makeEvent(Event::kNoteOffEvent, sampleOffset);
        e.noteOff.channel = n.channel;
        e.noteOff.pitch = n.pitch;
        e.noteOff.velocity = toFloatVelocity(n.velocity);
        e.noteOff.noteId = n.noteId;
        e.noteOff.tuning = 0.0f;
        out.addEvent(e);  // the note is forgotten whatever the list answers
    }
    sounding = 0;
}

void NotePlayer::playChord(Steinberg::Vst::IEventList& out, const MidiNote* notes, std::uint32_t count) noexcept {
    stopAll(out);
    if (notes == nullptr) return;
    if (count > kMaxEnvelopeNotes) count = kMaxEnvelopeNotes;
    for (std::uint32_t i = 0; i < count; ++i) noteOn(out, notes[i], 0);
}

}  // namespace vl
