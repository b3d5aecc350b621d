#include "KeyRouter.h"

#include <algorithm>
#include <bit>

#include "PlayableNote.h"

namespace vl {

using Steinberg::Vst::Event;
using Steinberg::Vst::IEventList;

void KeyRouter::publish(const KeyTable& table) noexcept {
    tables.publish([&](KeyTable& slot) {
        slot = table;
        return true;
    });
}

void KeyRouter::takeRequests(NotePlayer& player, IEventList& out) noexcept {
    const std::uint32_t requested = releaseRequests.load(std::memory_order_acquire);
    if (requested != releasesDone) {
        releasesDone = requested;
        releaseAll(player, out, 0);
    }
    if (tables.take() != nullptr) tableChanged(player, out, 0);
}

void KeyRouter::tableChanged(NotePlayer& player, IEventList& out, std::int32_t offset) noexcept {
    const KeyTable& table = tables.current();
    if (table.mode == mode) return;
    releaseAll(player, out, offset);
    mode = table.mode;
    if (mode != KeyboardMode::off) countPassing(player);
}

bool KeyRouter::route(Event& event, NotePlayer& player, IEventList& out) noexcept {
    if (event.type == Event::kPolyPressureEvent) return pressure(event, player, out);
    if (event.type == Event::kNoteExpressionValueEvent || event.type == Event::kNoteExpressionTextEvent)
        return expression(event, player, out);
    return false;
}

// A key's pressure passes with the id its note left with: the host's id
// names no note on the output. One that came without an id stays without.
bool KeyRouter::pressure(Event& event, const NotePlayer& player, IEventList& out) noexcept {
    const int index = keyIndex(event.polyPressure.channel, event.polyPressure.pitch);
    if (index < 0 || event.polyPressure.noteId == NotePlayer::kNoId) return false;
    const KeyHold& hold = holds[static_cast<std::size_t>(index)];
    const auto channel = static_cast<std::uint8_t>(event.polyPressure.channel);
    const auto pitch = static_cast<std::uint8_t>(event.polyPressure.pitch);
    event.polyPressure.noteId =
        hold.passed && !hold.counted ? player.passedId(channel, pitch) : player.noteIdAt(channel, pitch);
    out.addEvent(event);
    return true;
}

// A note expression carries no pitch, only the host's id of its note: it
// leaves with the id of the passed key's note that id names, and not at all
// when no passed key kept among the named came with it (its note is a key's
// chord, or is over, or came beyond kNamedKeys others), as on the output the
// host's id may name one of the plug-in's own notes.
bool KeyRouter::expression(Event& event, const NotePlayer& player, IEventList& out) noexcept {
    std::int32_t& id = event.type == Event::kNoteExpressionValueEvent ? event.noteExpressionValue.noteId
                                                                      : event.noteExpressionText.noteId;
    if (id == NotePlayer::kNoId) return false;
    // Of two keys that came with one id, the first of the keys.
    std::uint32_t key = kKeyTags;
    for (std::uint32_t i = 0; i < namedCount; ++i)
        if (namedIds[i] == id) key = std::min<std::uint32_t>(key, namedKeys[i]);
    if (key == kKeyTags) return true;
    const auto channel = static_cast<std::uint8_t>(key / NotePlayer::kPitches);
    const auto pitch = static_cast<std::uint8_t>(key % NotePlayer::kPitches);
    id = holds[key].counted ? player.noteIdAt(channel, pitch) : player.passedId(channel, pitch);
    if (id != NotePlayer::kNoId) out.addEvent(event);
    return true;
}

void KeyRouter::name(std::size_t index, KeyHold& hold, std::int32_t hostId) noexcept {
    if (hostId == NotePlayer::kNoId || namedCount == kNamedKeys) return;
    namedIds[namedCount] = hostId;
    namedKeys[namedCount] = static_cast<std::uint16_t>(index);
    ++namedCount;
    hold.named = true;
}

// Kept out of line: the release paths that call unname stay small.
[[gnu::noinline]] void KeyRouter::forgetName(std::size_t index, KeyHold& hold) noexcept {
    hold.named = false;
    std::uint32_t i = 0;
    while (namedKeys[i] != index) ++i;
    --namedCount;
    namedIds[i] = namedIds[namedCount];
    namedKeys[i] = namedKeys[namedCount];
}

bool KeyRouter::press(Event& event, std::int32_t offset, NotePlayer& player, IEventList& out) noexcept {
    const int index = keyIndex(event.noteOn.channel, event.noteOn.pitch);
    if (index < 0) return false;
    const auto at = static_cast<std::size_t>(index);
    KeyHold& hold = holds[at];
    // A fresh key, the usual one, has its state read and written once.
    if (hold.released) hold.released = false;
    const KeyTable& table = tables.current();
    const KeyChord& key = table.keys[at % NotePlayer::kPitches];
    // A key struck again without a note-off between restarts: what it held ends first.
    if (hold.pressed) {
        end(at, player, out, offset);
        hold.pressed = false;
    }
    if (table.mode == KeyboardMode::off || !key.mapped) return pass(event, offset, hold, player, out);
    if (hold.passed) endPassing(at, player, out, offset);
    if (freeChords == 0) {
        hold.released = true;  // every chord is held: this key plays nothing
        return true;
    }
    hold.chord = static_cast<std::uint8_t>(std::countr_zero(freeChords));
    freeChords &= freeChords - 1;
    hold.pressed = true;
    const auto channel = static_cast<std::uint8_t>(at / NotePlayer::kPitches);  // in range, known so
    const std::uint8_t keyVelocity = midiVelocity(event.noteOn.velocity);
    const auto atKeyVelocity = [&](std::uint32_t i) { return MidiNote{1, channel, key.pitches[i], keyVelocity, 0}; };
    const auto atOwnVelocity = [&](std::uint32_t i) {
        return MidiNote{1, channel, key.pitches[i], key.velocities[i], 0};
    };
    HeldChord& chord = chords[hold.chord];
    if (starter.startAsBuilt()) {
        // The velocity is chosen once for the chord: the loop over its notes stays small.
        if (table.velocityFromKey)
            chord.startEach(player, out, key.count, offset, atKeyVelocity);
        else
            chord.startEach(player, out, key.count, offset, atOwnVelocity);
        return true;
    }
    startPlaced(at, key, table.velocityFromKey ? keyVelocity : 0, offset, player, out);
    return true;
}

// Out of line, so that the usual key's chord, started as built, keeps its
// loop's state in registers.
[[gnu::noinline]] void KeyRouter::startPlaced(std::size_t index, const KeyChord& key, std::uint8_t keyVelocity,
                                              std::int32_t offset, NotePlayer& player, IEventList& out) noexcept {
    const auto channel = static_cast<std::uint8_t>(index / NotePlayer::kPitches);
    // A table holds at most kMaxEnvelopeNotes a key; bounded here too, so that
    // the optimiser sees the copy stays inside `notes`.
    const std::uint32_t count = std::min<std::uint32_t>(key.count, kMaxEnvelopeNotes);
    std::array<MidiNote, kMaxEnvelopeNotes> notes;
    for (std::uint32_t i = 0; i < count; ++i)
        notes[i] = MidiNote{1, channel, key.pitches[i], keyVelocity > 0 ? keyVelocity : key.velocities[i], 0};
    const ChordStarter::Now now = starter.start(static_cast<std::uint32_t>(index), notes.data(), count, offset);
    chords[holds[index].chord].start(player, out, now.notes, now.count, offset);
}

// A key that passes through, at its offset and with an id of the player's.
// Struck again while it holds its pitch it adds nothing, unless it passes as
// it came: then the strike passes again, without an id (its first note-off
// ends the note the key holds, a second one whatever the receiver still
// sounds there). A pitch already sounding does not start again.
bool KeyRouter::pass(Event& event, std::int32_t offset, KeyHold& hold, NotePlayer& player, IEventList& out) noexcept {
    event.sampleOffset = offset;
    if (hold.passed) {
        if (!hold.counted) {
            event.noteOn.noteId = NotePlayer::kNoId;
            out.addEvent(event);
        }
        return true;
    }
    const auto channel = static_cast<std::uint8_t>(event.noteOn.channel);
    const auto pitch = static_cast<std::uint8_t>(event.noteOn.pitch);
    const std::uint8_t velocity = midiVelocity(event.noteOn.velocity);
    const std::int32_t hostId = event.noteOn.noteId;
    hold.counted = tables.current().mode != KeyboardMode::off || player.holders(channel, pitch) > 0;
    hold.passed = hold.counted ? player.hold(out, event, velocity) : player.pass(out, event, velocity);
    hold.counted = hold.counted && hold.passed;
    if (hold.passed && !hold.counted) ++uncounted;
    if (hold.passed) name(std::size_t{channel} * NotePlayer::kPitches + pitch, hold, hostId);
    return true;
}

bool KeyRouter::liftHeld(Event& event, int index, std::int32_t offset, NotePlayer& player, IEventList& out) noexcept {
    const auto at = static_cast<std::size_t>(index);
    const auto channel = static_cast<std::uint8_t>(at / NotePlayer::kPitches);
    const auto pitch = static_cast<std::uint8_t>(at % NotePlayer::kPitches);
    KeyHold& hold = holds[at];
    const bool wasPressed = hold.pressed;
    if (wasPressed) {
        end(at, player, out, offset);
        hold.pressed = false;
    }
    if (hold.passed) {
        if (hold.counted) {
            player.letGo(out, event, offset);
        } else {
            player.passRelease(out, event, offset, player.passedId(channel, pitch));
            --uncounted;
        }
        unname(at, hold);
        hold.passed = hold.counted = false;
        return true;
    }
    if (wasPressed) return true;
    if (hold.released) {
        hold.released = false;
        return true;
    }
    // A note-off for a key never pressed: a mapped key ignores it, and so
    // does any other whose pitch sounds for others; the rest pass on.
    const KeyTable& table = tables.current();
    if (table.mode != KeyboardMode::off && table.keys[pitch].mapped) return true;
    if (player.holders(channel, pitch) == 0) player.passRelease(out, event, offset, NotePlayer::kNoId);
    return true;
}

void KeyRouter::releaseAll(NotePlayer& player, IEventList& out, std::int32_t sampleOffset) noexcept {
    for (std::size_t i = 0; i < holds.size(); ++i) {
        KeyHold& hold = holds[i];
        if (hold.pressed) {
            end(i, player, out, sampleOffset);
            hold.pressed = false;
            hold.released = true;
        }
        // Uncounted passing keys are left alone: their own note-off will still pass through and
        // end them.
        if (hold.counted) {
            endPassing(i, player, out, sampleOffset);
            hold.released = true;
        }
    }
}

void KeyRouter::share(std::int32_t channel, std::int32_t pitch, NotePlayer& player) noexcept {
    const int index = keyIndex(channel, pitch);
    if (index < 0) return;
    KeyHold& hold = holds[static_cast<std::size_t>(index)];
    if (!hold.passed || hold.counted) return;
    const auto c = static_cast<std::uint8_t>(channel);
    const auto p = static_cast<std::uint8_t>(pitch);
    player.adopt(c, p);
    hold.counted = true;
    --uncounted;
}

void KeyRouter::countPassing(NotePlayer& player) noexcept {
    for (std::size_t i = 0; i < holds.size(); ++i) {
        KeyHold& hold = holds[i];
        if (!hold.passed || hold.counted) continue;
        const auto channel = static_cast<std::uint8_t>(i / NotePlayer::kPitches);
        const auto pitch = static_cast<std::uint8_t>(i % NotePlayer::kPitches);
        player.adopt(channel, pitch);
        hold.counted = true;
    }
    uncounted = 0;
}

void KeyRouter::endPassing(std::size_t index, NotePlayer& player, IEventList& out, std::int32_t offset) noexcept {
    KeyHold& hold = holds[index];
    if (hold.counted)
        player.letGo(out, static_cast<std::uint8_t>(index / NotePlayer::kPitches),
                     static_cast<std::uint8_t>(index % NotePlayer::kPitches), offset);
    else if (hold.passed)
        --uncounted;
    unname(index, hold);
    hold.passed = hold.counted = false;
}

void KeyRouter::end(std::size_t index, NotePlayer& player, IEventList& out, std::int32_t sampleOffset) noexcept {
    starter.cancel(static_cast<std::uint32_t>(index));
    KeyHold& hold = holds[index];
    if (hold.chord == kNoChord) return;
    HeldChord& chord = chords[hold.chord];
    if (!chord.empty()) chord.release(player, out, sampleOffset);
    freeChords |= std::uint64_t{1} << hold.chord;
    hold.chord = kNoChord;
}

}  // namespace vl
