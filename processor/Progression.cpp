#include "Progression.h"

#include <algorithm>

namespace vl {
namespace {

constexpr std::uint8_t kFollowFlag = 1;

bool chordValid(const std::uint8_t* chord) noexcept {
    if (chord[0] < kMinChordBeats || chord[0] > kMaxChordBeats || chord[1] > kMaxEnvelopeNotes) return false;
    for (std::uint32_t i = 0; i < kMaxEnvelopeNotes; ++i) {
        const std::uint8_t* note = chord + 2 + 3 * i;
        if (i >= chord[1] && (note[0] | note[1] | note[2]) != 0) return false;
        if (note[0] > 15 || note[1] > 127 || note[2] > 127) return false;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> encodeProgression(const ChoiceState& choices) {
    const std::size_t count = std::min(choices.savedChords.size(), kMaxSavedChords);
    std::vector<std::uint8_t> bytes(kProgressionHeaderSize + count * kProgressionChordSize, 0);
    bytes[0] = static_cast<std::uint8_t>(kProgressionMagic & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(kProgressionMagic >> 8);
    bytes[2] = kProgressionVersion;
    bytes[3] = choices.follow ? kFollowFlag : 0;
    bytes[4] = static_cast<std::uint8_t>(count);
    for (std::size_t c = 0; c < count; ++c) {
        const SavedChord& saved = choices.savedChords[c];
        std::uint8_t* chord = bytes.data() + kProgressionHeaderSize + c * kProgressionChordSize;
        chord[0] = std::clamp(saved.beats, kMinChordBeats, kMaxChordBeats);
        const std::size_t notes = std::min<std::size_t>(saved.notes.size(), kMaxEnvelopeNotes);
        chord[1] = static_cast<std::uint8_t>(notes);
        for (std::size_t i = 0; i < notes; ++i) {
            const MidiNote& n = saved.notes[i];
            chord[2 + 3 * i] = std::min<std::uint8_t>(n.channel, 15);
            chord[3 + 3 * i] = std::min<std::uint8_t>(n.pitch, 127);
            chord[4 + 3 * i] = std::min<std::uint8_t>(n.velocity, 127);
        }
    }
    return bytes;
}

bool decodeProgression(const void* data, std::uint32_t size, Progression& out) noexcept {
    if (data == nullptr || size < kProgressionHeaderSize) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const auto magic = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    if (magic != kProgressionMagic || bytes[2] != kProgressionVersion || (bytes[3] & ~kFollowFlag) != 0) return false;
    const std::uint32_t count = bytes[4];
    if (size != kProgressionHeaderSize + count * kProgressionChordSize) return false;
    for (std::uint32_t c = 0; c < count; ++c)
        if (!chordValid(bytes + kProgressionHeaderSize + c * kProgressionChordSize)) return false;

    out.follow = (bytes[3] & kFollowFlag) != 0;
    out.count = count;
    std::uint32_t start = 0;
    for (std::uint32_t c = 0; c < count; ++c) {
        const std::uint8_t* chord = bytes + kProgressionHeaderSize + c * kProgressionChordSize;
        ProgressionChord& played = out.chords[c];
        played.count = chord[1];
        for (std::uint32_t i = 0; i < kMaxEnvelopeNotes; ++i) {
            const std::uint8_t* note = chord + 2 + 3 * i;  // checked above: past the count all 0
            played.setNote(i, note[0], note[1], note[2]);
        }
        out.starts[c] = static_cast<std::uint16_t>(start);
        start += chord[0];
    }
    out.starts[count] = static_cast<std::uint16_t>(start);
    return true;
}

}  // namespace vl
