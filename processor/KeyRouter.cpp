#include "KeyRouter.h"

namespace vl {

using Steinberg::Vst::Event;
using Steinberg::Vst::IEventList;

namespace {

// A key's channel and pitch as an index of the holds; -1 out of range.
int keyIndex(std::int32_t channel, std::int32_t pitch) noexcept {
    if (channel < 0 || channel >= static_cast<std::int32_t>(NotePlayer::kChannels)) return -1;
    if (pitch < 0 || pitch >= static_cast<std::int32_t>(NotePlayer::kPitches)) return -1;
    return channel * static_cast<int>(NotePlayer::kPitches) + pitch;
}

// The MIDI velocity of a note-on's velocity, which is above 0: the nearest,
// but at least 1, since a note-on at 0 ends its note.
std::uint8_t midiVelocity(float velocity) noexcept {
    if (velocity >= 1.0f) return 127;
    const auto nearest = static_cast<std::uint8_t>(velocity * 127.0f + 0.5f);
    return nearest > 0 ? nearest : 1;
}

}  // namespace

void KeyRouter::publish(const KeyTable& table) noexcept {
    tables.writeSlot() = table;
    tables.publish();
}

void KeyRouter::beginBlock(NotePlayer& player, IEventList& out) noexcept {
    const std::uint32_t requested = releaseRequests.load(std::memory_order_acquire);
    if (requested != releasesDone) {
        releasesDone = requested;
        releaseAll(player, out, 0);
    }
    if (const KeyTable* table = tables.take(); table != nullptr && table->mode != mode) {
        releaseAll(player, out, 0);
        mode = table->mode;
    }
}

bool KeyRouter::route(const Event& event, NotePlayer& player, IEventList& out) noexcept {
    // A note-on at velocity 0 is how MIDI ends a note: the key's note-off.
    // One without a velocity MIDI can carry (negative, NaN) ends it too.
    if (event.type == Event::kNoteOnEvent) {
        if (!(event.noteOn.velocity > 0.0f))
            return lift(event.noteOn.channel, event.noteOn.pitch, event.sampleOffset, player, out);
        return press(event, player, out);
    }
    if (event.type == Event::kNoteOffEvent)
        return lift(event.noteOff.channel, event.noteOff.pitch, event.sampleOffset, player, out);
    return false;
}

bool KeyRouter::press(const Event& event, NotePlayer& player, IEventList& out) noexcept {
    const int index = keyIndex(event.noteOn.channel, event.noteOn.pitch);
    if (index < 0) return false;
    KeyHold& hold = holds[static_cast<std::size_t>(index)];
    hold.released = false;
    const KeyTable& table = tables.current();
    const KeyChord& key = table.keys[static_cast<std::size_t>(event.noteOn.pitch)];
    if (table.mode == KeyboardMode::off || !key.mapped) {
        hold.passed = true;
        return false;
    }
    // A key struck again without a note-off between restarts its chord.
    end(static_cast<std::size_t>(index), player, out, event.sampleOffset);
    std::array<MidiNote, kMaxEnvelopeNotes> notes{};
    const std::uint8_t keyVelocity = midiVelocity(event.noteOn.velocity);
    for (std::uint32_t i = 0; i < key.count; ++i) {
        notes[i].channel = static_cast<std::uint8_t>(event.noteOn.channel);
        notes[i].pitch = key.pitches[i];
        notes[i].velocity = table.velocityFromKey ? keyVelocity : key.velocities[i];
    }
    std::array<MidiNote, kMaxEnvelopeNotes> placed;
    const ChordStarter::Now now =
        starter.start(static_cast<std::uint32_t>(index), notes.data(), key.count, event.sampleOffset, placed);
    hold.chord.start(player, out, now.notes, now.count, event.sampleOffset);
    hold.pressed = true;
    return true;
}

bool KeyRouter::lift(std::int32_t channel, std::int32_t pitch, std::int32_t sampleOffset, NotePlayer& player,
                     IEventList& out) noexcept {
    const int index = keyIndex(channel, pitch);
    if (index < 0) return false;
    KeyHold& hold = holds[static_cast<std::size_t>(index)];
    const bool wasPressed = hold.pressed;
    if (wasPressed) {
        end(static_cast<std::size_t>(index), player, out, sampleOffset);
        hold.pressed = false;
    }
    if (hold.passed) {
        hold.passed = false;
        return false;
    }
    if (wasPressed) return true;
    if (hold.released) {
        hold.released = false;
        return true;
    }
    // A note-off for a key never pressed: a mapped key ignores it, any other
    // key's passes through as before.
    const KeyTable& table = tables.current();
    return table.mode != KeyboardMode::off && table.keys[static_cast<std::size_t>(pitch)].mapped;
}

void KeyRouter::releaseAll(NotePlayer& player, IEventList& out, std::int32_t sampleOffset) noexcept {
    for (std::size_t i = 0; i < holds.size(); ++i) {
        KeyHold& hold = holds[i];
        if (!hold.pressed) continue;
        end(i, player, out, sampleOffset);
        hold.pressed = false;
        hold.released = true;
    }
}

void KeyRouter::end(std::size_t index, NotePlayer& player, IEventList& out, std::int32_t sampleOffset) noexcept {
    starter.cancel(static_cast<std::uint32_t>(index));
    if (!holds[index].chord.empty()) holds[index].chord.release(player, out, sampleOffset);
}

}  // namespace vl
