// What the keys can play under any value of the settings a host automates,
// so that the processor applies a change at once without the controller:
// for every scale, voicing and block (the semitones above the tonic) the
// chord a key plays in chords mode, as pitches relative to the key moved by
// the octave setting; and the keys of saved mode. The scale the choices name
// has the blocks as the user set them, every other scale the blocks a switch
// to it shows (each position on its first group, inversion and box 0).
//
// The message that carries it:
//
//   offset 0   uint16 LE  magic 0x534B ("KS")
//   offset 2   uint8      format version, 1
//   offset 3   uint8      number of scales, 1..4
//   offset 4   4 x 7 x 12 chords, scale, then voicing, then block: mapped
//              (0 or 1), count (0..8), 8 x int16 LE pitch offsets (-199..199;
//              those past count are 0)
//   then       the key table of saved mode (processor/KeyTable.h)
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "KeyTable.h"
#include "choices/Settings.h"

namespace vl {

inline constexpr const char* kKeyChordSetMessageId = "keyChordSetId";
inline constexpr const char* kKeyChordSetMessageAttr = "keyChordSetAttr";
inline constexpr std::uint16_t kKeyChordSetMagic = 0x534B;
inline constexpr std::uint8_t kKeyChordSetVersion = 1;
inline constexpr std::uint32_t kMaxSetScales = kScaleDocumentCount;
inline constexpr std::uint32_t kBlockCount = 12;
// A chord's notes: the first 8, as many as sound, each moved by whole
// octaves into 0..127 where the key and the octave setting put it outside.
inline constexpr std::uint32_t kMaxBlockChordNotes = kMaxEnvelopeNotes;
// Keys 0..127 moved by up to five octaves either way put a note further
// from its key than 187 semitones outside 0..127 on every key, where only
// its pitch class counts: offsets are kept within this by whole octaves.
inline constexpr std::int16_t kMaxPitchOffset = 199;
inline constexpr std::uint32_t kBlockChordSize = 2 + 2 * kMaxBlockChordNotes;
inline constexpr std::uint32_t kKeyChordSetSize =
    4 + kMaxSetScales * kVoicingModeCount * kBlockCount * kBlockChordSize + kKeyTableSize;

// Ten bytes, since a set holds 336 of them twice over on the audio side.
struct BlockChord {
    bool mapped : 1 = false;     // the scale has this block, with a chord
    std::uint8_t count : 4 = 0;  // 0..kMaxBlockChordNotes
    // Each offset, from the key moved by the octave setting, in nine bits:
    // the low byte of its two's complement here, its sign a bit of `negative`.
    std::uint8_t negative = 0;
    std::array<std::uint8_t, kMaxBlockChordNotes> low{};

    std::int16_t offset(std::uint32_t i) const noexcept {
        return static_cast<std::int16_t>(low[i] - static_cast<int>((negative >> i & 1u) << 8));
    }
    void setOffset(std::uint32_t i, std::int16_t value) noexcept {
        low[i] = static_cast<std::uint8_t>(value & 0xFF);
        const auto bit = static_cast<std::uint8_t>(1u << i);
        negative = static_cast<std::uint8_t>(value < 0 ? negative | bit : negative & ~bit);
    }

    friend bool operator==(const BlockChord&, const BlockChord&) = default;
};
static_assert(kMaxPitchOffset < 256 && kMaxBlockChordNotes <= 8, "an offset fits nine bits, a sign each a bit");
static_assert(sizeof(BlockChord) == 10);

struct KeyChordSet {
    std::uint8_t scaleCount = 0;  // 0: none received yet
    std::array<std::array<std::array<BlockChord, kBlockCount>, kVoicingModeCount>, kMaxSetScales> chords{};
    KeyTable saved;  // mode saved

    friend bool operator==(const KeyChordSet&, const KeyChordSet&) = default;
};

// [any] The message bytes, kKeyChordSetSize of them.
std::vector<std::uint8_t> encodeKeyChordSet(const KeyChordSet& set);
// [any] Checks the whole message and only then fills `out`; false, leaving
// it untouched, for anything out of range. No allocation.
bool decodeKeyChordSet(const void* data, std::uint32_t size, KeyChordSet& out) noexcept;

// [any] The key table of `settings`: mode off maps no key, saved mode is the
// set's saved keys, chords mode gives key k the chord of block (k - transpose)
// mod 12 of the scale and voicing, on k plus 12 x octave (notes outside
// 0..127 moved into it by whole octaves, the first 8 kept), its notes taking
// the key's velocity. No allocation.
void fillKeyTable(const KeyChordSet& set, const SettingValues& settings, KeyTable& out) noexcept;

}  // namespace vl
