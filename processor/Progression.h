// The saved chords as the processor plays them in follow mode: in bar
// order, each with its notes (as saved, at most 8) and its length in beats,
// and whether follow mode is on. The controller sends it as the
// progression message whenever one of these changes:
//
//   offset 0   uint16 LE  magic 0x4750 ("PG")
//   offset 2   uint8      format version, 1
//   offset 3   uint8      flags: bit 0 set while follow mode is on
//   offset 4   uint8      count of chords, 0..255
//   offset 5   count x 26 bytes: length in beats (1..16), count of notes
//              (0..8), then 8 x (channel 0..15, pitch 0..127, velocity
//              0..127); the bytes of notes past the count are 0
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "NoteMessages.h"
#include "choices/ChoiceState.h"

namespace vl {

inline constexpr const char* kProgressionMessageId = "progressionId";
inline constexpr const char* kProgressionMessageAttr = "progressionAttr";
inline constexpr std::uint16_t kProgressionMagic = 0x4750;
inline constexpr std::uint8_t kProgressionVersion = 1;
inline constexpr std::uint32_t kProgressionHeaderSize = 5;
inline constexpr std::uint32_t kProgressionChordSize = 2 + 3 * kMaxEnvelopeNotes;

// A chord's notes kept as they travel, in 21 bytes (the progression is held
// twice over on the audio side, for 255 chords each); its length is the
// progression's to tell.
struct ProgressionChord {
    struct Note {
        std::uint8_t pitch = 0;
        std::uint8_t velocity = 0;

        friend bool operator==(const Note&, const Note&) = default;
    };
    std::array<Note, kMaxEnvelopeNotes> notes{};  // those past the count are 0
    // Each note's channel in four bits, two notes a byte, the first in the low bits.
    std::array<std::uint8_t, kMaxEnvelopeNotes / 2> channels{};
    std::uint8_t count = 0;

    std::uint8_t channel(std::uint32_t i) const noexcept {
        return static_cast<std::uint8_t>(channels[i / 2] >> (i % 2 * 4) & 0xF);
    }
    // Sets the i-th note (channel 0..15).
    void setNote(std::uint32_t i, std::uint8_t channel, std::uint8_t pitch, std::uint8_t velocity) noexcept {
        notes[i] = Note{pitch, velocity};
        const std::uint32_t shift = i % 2 * 4;
        channels[i / 2] = static_cast<std::uint8_t>((channels[i / 2] & ~(0xFu << shift)) | (channel & 0xFu) << shift);
    }
    // The same chord to play: the same notes in the same order.
    bool sameNotes(const ProgressionChord& other) const noexcept {
        if (count != other.count) return false;
        for (std::uint32_t i = 0; i < count; ++i)
            if (!(notes[i] == other.notes[i]) || channel(i) != other.channel(i)) return false;
        return true;
    }
    // Sets the channel, pitch and velocity of its notes as the player starts
    // them in `out`, which holds kMaxEnvelopeNotes; returns how many.
    std::uint32_t writeNotes(std::array<MidiNote, kMaxEnvelopeNotes>& out) const noexcept {
        const std::uint32_t n = count < kMaxEnvelopeNotes ? count : kMaxEnvelopeNotes;
        for (std::uint32_t i = 0; i < n; ++i) {
            out[i].channel = channel(i);
            out[i].pitch = notes[i].pitch;
            out[i].velocity = notes[i].velocity;
        }
        return n;
    }
};
static_assert(sizeof(ProgressionChord) == 21 && kMaxEnvelopeNotes % 2 == 0);

struct Progression {
    bool follow = false;
    std::uint32_t count = 0;  // 0..kMaxSavedChords
    std::array<ProgressionChord, kMaxSavedChords> chords{};
    // Where each chord's span starts, in beats from the start of the
    // progression, and after the last chord the length of the whole;
    // filled by the decoder.
    std::array<std::uint16_t, kMaxSavedChords + 1> starts{};
    static_assert(kMaxSavedChords * kMaxChordBeats <= UINT16_MAX, "every start fits its 16 bits");

    std::uint32_t totalBeats() const noexcept { return starts[count]; }
};

// [any] The message of these choices' saved chords and follow mode.
std::vector<std::uint8_t> encodeProgression(const ChoiceState& choices);
// [any] Checks the whole message and only then fills `out`. False, leaving
// `out` untouched, for null data, a size that does not match the count, a
// wrong magic or version, an unknown flag, or a chord out of range. No
// allocation.
bool decodeProgression(const void* data, std::uint32_t size, Progression& out) noexcept;

}  // namespace vl
