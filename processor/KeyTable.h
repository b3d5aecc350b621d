// What each of the 128 keys on "Event In" plays, as the controller builds it
// and the processor looks it up, and the message that carries it:
//
//   offset 0   uint16 LE  magic 0x544B ("KT")
//   offset 2   uint8      format version, 1
//   offset 3   uint8      keyboard mode (KeyboardMode)
//   offset 4   uint8      flags: bit 0 set when the notes take the key's velocity
//   offset 5   128 x 18 bytes, key 0 first: mapped (0 or 1), count (0..8),
//              8 pitches, 8 velocities (0..127; those past count are 0)
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "NoteMessages.h"
#include "choices/KeyboardMode.h"

namespace vl {

inline constexpr const char* kKeyTableMessageId = "keyTableId";
inline constexpr const char* kKeyTableMessageAttr = "keyTableAttr";
inline constexpr std::uint16_t kKeyTableMagic = 0x544B;
inline constexpr std::uint8_t kKeyTableVersion = 1;
inline constexpr std::uint32_t kKeyCount = 128;
inline constexpr std::uint32_t kKeyTableHeaderSize = 5;
inline constexpr std::uint32_t kKeyEntrySize = 2 + 2 * kMaxEnvelopeNotes;
inline constexpr std::uint32_t kKeyTableSize = kKeyTableHeaderSize + kKeyCount * kKeyEntrySize;

struct KeyChord {
    // A mapped key plays its notes (possibly none); any other key's events
    // pass through unchanged.
    bool mapped = false;
    std::uint8_t count = 0;  // 0..8
    std::array<std::uint8_t, kMaxEnvelopeNotes> pitches{};
    std::array<std::uint8_t, kMaxEnvelopeNotes> velocities{};

    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

struct KeyTable {
    KeyboardMode mode = KeyboardMode::off;
    bool velocityFromKey = false;  // the notes take the key's velocity, not their own
    std::array<KeyChord, kKeyCount> keys{};

    friend bool operator==(const KeyTable&, const KeyTable&) = default;
};

// [any] The message bytes of a table, kKeyTableSize of them.
std::vector<std::uint8_t> encodeKeyTable(const KeyTable& table);
// [any] Checks the whole message and only then fills `out`. False, leaving
// `out` untouched, for null data, a size other than kKeyTableSize, a wrong
// magic or version, an unknown mode or flag, or a key entry out of range.
// No allocation.
bool decodeKeyTable(const void* data, std::uint32_t size, KeyTable& out) noexcept;

}  // namespace vl
