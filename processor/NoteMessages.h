// The two messages from controller to processor, and the binary note
// envelope that carries a chord:
//
//   offset 0   uint16 LE  magic 0x564C ("LV")
//   offset 2   uint32 LE  count of notes
//   offset 6   uint64 LE  960 when written, never read
//   offset 14  count x 8-byte MidiNote, no padding
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "choices/MidiNote.h"

namespace vl {

inline constexpr const char* kNoteMessageId = "midiEnvelopeId";
inline constexpr const char* kNoteMessageAttr = "midiEnvelopeAttr";
inline constexpr const char* kStopMessageId = "midiStopId";
inline constexpr const char* kStopMessageAttr = "midiStopAttr";

inline constexpr std::uint16_t kEnvelopeMagic = 0x564C;
inline constexpr std::uint32_t kEnvelopeHeaderSize = 14;
inline constexpr std::uint32_t kMaxEnvelopeNotes = 8;  // a receiver plays at most this many
inline constexpr std::uint64_t kEnvelopeFixedValue = 960;

// The envelope of a whole chord, however long.
std::vector<std::uint8_t> encodeEnvelope(const std::vector<MidiNote>& notes);

// The first notes of an accepted envelope, at most kMaxEnvelopeNotes.
struct DecodedChord {
    std::array<MidiNote, kMaxEnvelopeNotes> notes{};
    std::uint32_t count = 0;
};

// Validates an envelope and takes its first notes. Returns false, leaving
// `out` unspecified, for null or empty data, fewer than 14 bytes, a wrong
// magic, or a size other than 14 + 8 x count. [any] No allocation.
bool decodeEnvelope(const void* data, std::uint32_t size, DecodedChord& out) noexcept;

}  // namespace vl
