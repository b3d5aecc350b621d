// Messages built the way the controller builds them, sent straight to a
// connection point.
#pragma once

#include <cstdint>
#include <vector>

#include "choices/PlaySettings.h"
#include "hosts/common/HostMessage.h"
#include "processor/KeyTable.h"
#include "processor/NoteMessages.h"
#include "vst3/vst/IConnectionPoint.h"

namespace vl::test {

// The casts keep only the low eight bits and nothing checks the range, so a pitch of 256 would
// arrive as 0.
inline MidiNote note(int pitch, int velocity = 100, int channel = 0) {
    MidiNote n;
    n.pitch = static_cast<std::uint8_t>(pitch);
    n.velocity = static_cast<std::uint8_t>(velocity);
    n.channel = static_cast<std::uint8_t>(channel);
    return n;
}

// A message with one binary attribute (none when `bytes` is null).
inline host::Ref<host::HostMessage> binaryMessage(const char* id, const char* attr,
                                                  const std::vector<std::uint8_t>* bytes) {
    auto message = host::Ref<host::HostMessage>::adopt(new host::HostMessage);
    message->setMessageID(id);
    // A null pointer leaves the attribute out, while an empty vector still sets one of size 0, so
    // a test can send either a missing or an empty payload.
    if (bytes != nullptr)
        message->getAttributes()->setBinary(attr, bytes->data(), static_cast<Steinberg::uint32>(bytes->size()));
    return message;
}

// The temporary message lives until the full expression ends, which covers the whole notify call;
// the receiver's result is passed back unchanged.
inline Steinberg::tresult sendChord(Steinberg::Vst::IConnectionPoint& to, const std::vector<MidiNote>& notes) {
    const auto bytes = encodeEnvelope(notes);
    return to.notify(binaryMessage(kNoteMessageId, kNoteMessageAttr, &bytes).get());
}

inline host::Ref<host::HostMessage> playSettingsMessage(const PlaySettings& settings) {
    // The settings encode into a fixed-size buffer, copied into a vector because binaryMessage
    // takes its payload in that form.
    std::uint8_t bytes[kPlaySettingsSize];
    settings.encode(bytes);
    const std::vector<std::uint8_t> payload(bytes, bytes + kPlaySettingsSize);
    return binaryMessage(kPlaySettingsMessageId, kPlaySettingsMessageAttr, &payload);
}

inline Steinberg::tresult sendPlaySettings(Steinberg::Vst::IConnectionPoint& to, const PlaySettings& settings) {
    return to.notify(playSettingsMessage(settings).get());
}

inline Steinberg::tresult sendStop(Steinberg::Vst::IConnectionPoint& to) {
    const std::vector<std::uint8_t> one{0x5A};
    return to.notify(binaryMessage(kStopMessageId, kStopMessageAttr, &one).get());
}

inline Steinberg::tresult sendKeyTable(Steinberg::Vst::IConnectionPoint& to, const KeyTable& table) {
    const auto bytes = encodeKeyTable(table);
    return to.notify(binaryMessage(kKeyTableMessageId, kKeyTableMessageAttr, &bytes).get());
}

// A table of `mode` in which each listed key plays the listed pitches, at
// velocity 90 unless the notes take the key's.
inline KeyTable keyTable(KeyboardMode mode, const std::vector<std::pair<int, std::vector<int>>>& keys,
                         bool velocityFromKey = true) {
    KeyTable table;
    table.mode = mode;
    table.velocityFromKey = velocityFromKey;
    for (const auto& [key, pitches] : keys) {
        // A negative key turns into a huge index, so at() throws for it as for a key past the end.
        // A key listed twice gets the same chord again and its pitches are appended.
        KeyChord& chord = table.keys.at(static_cast<std::size_t>(key));
        // Set before the pitches are read, so a key listed with no pitches is mapped with a count
        // of 0.
        chord.mapped = true;
        for (int p : pitches) {
            chord.pitches.at(chord.count) = static_cast<std::uint8_t>(p);
            // The count moves on only here, after both arrays were written at the same index: for
            // pitches 60 and 64, 60 goes to slot 0, 64 to slot 1, and the count ends at 2.
            chord.velocities.at(chord.count++) = 90;
        }
    }
    return table;
}

// A key's note-on or note-off as a host delivers it on "Event In".
inline Steinberg::Vst::Event keyEvent(bool on, int pitch, int offset, int channel = 0, float velocity = 100 / 127.0f) {
    // Zeroes the fields that are not set below.
    Steinberg::Vst::Event e{};
    e.sampleOffset = offset;
    if (on) {
        // The type tells the reader which union member holds the data, so each branch fills only
        // its own.
        e.type = Steinberg::Vst::Event::kNoteOnEvent;
        e.noteOn.channel = static_cast<Steinberg::int16>(channel);
        e.noteOn.pitch = static_cast<Steinberg::int16>(pitch);
        e.noteOn.velocity = velocity;
        // In VST 3, -1 means that the host gives no note ID, leaving channel and pitch to pair a
        // note-off with its note-on.
        e.noteOn.noteId = -1;
    } else {
        e.type = Steinberg::Vst::Event::kNoteOffEvent;
        e.noteOff.channel = static_cast<Steinberg::int16>(channel);
        e.noteOff.pitch = static_cast<Steinberg::int16>(pitch);
        e.noteOff.velocity = velocity;
        e.noteOff.noteId = -1;
    }
    return e;
}

}  // namespace vl::test
