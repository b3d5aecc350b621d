/*
 * Packs a KeyChordSet into its message bytes, unpacks it again, and builds from a set and the
 * current settings the table of what each key plays. Encoding and decoding both walk the chords
 * through eachChord, so they share one layout. Decoding checks the whole message before it writes
 * anything, and fillKeyTable then needs just one chord lookup a key.
 */
#include "KeyChordSet.h"

#include <algorithm>

namespace vl {
namespace {

// The cast to unsigned keeps the two's complement bits: -5 is 0xFFFB and goes out as FB FF,
// whatever the machine's byte order.
void putOffset(std::uint8_t* at, std::int16_t value) noexcept {
    const auto bits = static_cast<std::uint16_t>(value);
    at[0] = static_cast<std::uint8_t>(bits & 0xFF);
    at[1] = static_cast<std::uint8_t>(bits >> 8);
}

std::int16_t getOffset(const std::uint8_t* at) noexcept {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
}

constexpr std::uint32_t kChordsStart = 4;
constexpr std::uint32_t kSavedStart = kKeyChordSetSize - kKeyTableSize;

// Entries lie back to back, block running fastest: scale 1, voicing 2, block 3 is entry (1 * 7 +
// 2) * 12 + 3 = 111, at byte 4 + 111 * 18 = 2002.
template <typename Visit>
void eachChord(Visit&& visit) {
    std::uint32_t at = kChordsStart;
    for (std::uint32_t s = 0; s < kMaxSetScales; ++s)
        for (std::uint32_t v = 0; v < kVoicingModeCount; ++v)
            for (std::uint32_t b = 0; b < kBlockCount; ++b, at += kBlockChordSize) visit(s, v, b, at);
}

}  // namespace

std::vector<std::uint8_t> encodeKeyChordSet(const KeyChordSet& set) {
    std::vector<std::uint8_t> bytes(kKeyChordSetSize, 0);
    bytes[0] = static_cast<std::uint8_t>(kKeyChordSetMagic & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(kKeyChordSetMagic >> 8);
    bytes[2] = kKeyChordSetVersion;
    bytes[3] = set.scaleCount;
    eachChord([&](std::uint32_t s, std::uint32_t v, std::uint32_t b, std::uint32_t at) {
        const BlockChord& chord = set.chords[s][v][b];
        // An unmapped block keeps the zeros the vector was filled with, as decoding demands.
        if (!chord.mapped) return;
        bytes[at] = 1;
        bytes[at + 1] = chord.count;
        for (std::uint32_t i = 0; i < chord.count && i < kMaxBlockChordNotes; ++i)
            putOffset(&bytes[at + 2 + 2 * i], chord.offset(i));
    });
    const std::vector<std::uint8_t> saved = encodeKeyTable(set.saved);
    std::copy(saved.begin(), saved.end(), bytes.begin() + kSavedStart);
    return bytes;
}

bool decodeKeyChordSet(const void* data, std::uint32_t size, KeyChordSet& out) noexcept {
    if (data == nullptr || size != kKeyChordSetSize) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const auto magic = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    if (magic != kKeyChordSetMagic || bytes[2] != kKeyChordSetVersion) return false;
    if (bytes[3] == 0 || bytes[3] > kMaxSetScales) return false;
    // The walk cannot be left early, so a bad entry just clears this and the rest is still read.
    bool valid = true;
    eachChord([&](std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t at) {
        const std::uint8_t mapped = bytes[at];
        const std::uint8_t count = bytes[at + 1];
        if (mapped > 1 || count > kMaxBlockChordNotes || (mapped == 0 && count != 0)) valid = false;
        for (std::uint32_t i = 0; i < kMaxBlockChordNotes; ++i) {
            const std::int16_t offset = getOffset(bytes + at + 2 + 2 * i);
            if (offset < -kMaxPitchOffset || offset > kMaxPitchOffset || (i >= count && offset != 0)) valid = false;
        }
    });
    // Decoded into a local, so that a refusal here still leaves `out` untouched.
    KeyTable saved;
    if (!valid || !decodeKeyTable(bytes + kSavedStart, kKeyTableSize, saved) || saved.mode != KeyboardMode::saved)
        return false;
    out.scaleCount = bytes[3];
    eachChord([&](std::uint32_t s, std::uint32_t v, std::uint32_t b, std::uint32_t at) {
        BlockChord& chord = out.chords[s][v][b];
        chord.mapped = bytes[at] == 1;
        chord.count = bytes[at + 1] & 0xF;  // checked above: 0..8
        // All eight are set, not just the first count: offsets left over from an earlier set would
        // make equal sets compare unequal.
        for (std::uint32_t i = 0; i < kMaxBlockChordNotes; ++i) chord.setOffset(i, getOffset(bytes + at + 2 + 2 * i));
    });
    out.saved = saved;
    return true;
}

void fillKeyTable(const KeyChordSet& set, const SettingValues& settings, KeyTable& out) noexcept {
    const auto mode = static_cast<KeyboardMode>(settings[Setting::keyboardMode]);
    if (mode == KeyboardMode::saved) {
        out = set.saved;
        return;
    }
    out.mode = mode;
    out.velocityFromKey = mode == KeyboardMode::chords;
    const auto scale = static_cast<std::uint32_t>(settings[Setting::scale]);
    // Until a set is received scaleCount is 0 and no key is mapped; a negative scale, cast to
    // unsigned, fails the same test.
    const bool known = mode == KeyboardMode::chords && scale < set.scaleCount;
    const auto voicing = static_cast<std::uint32_t>(settings[Setting::voicing]);
    const std::int32_t transpose = settings[Setting::transpose];
    const std::int32_t shift = 12 * settings[Setting::octave];
    for (std::int32_t key = 0; key < static_cast<std::int32_t>(kKeyCount); ++key) {
        KeyChord& k = out.keys[static_cast<std::size_t>(key)];
        k = KeyChord{};
        if (!known) continue;
        // A remainder takes the sign of its dividend: with transpose 2, key 0 gives -2, which
        // adding 12 makes 10; key 60 gives 10, then 22, and the outer % brings it back to 10.
        const auto block = static_cast<std::uint32_t>(((key - transpose) % 12 + 12) % 12);
        const BlockChord& chord = set.chords[scale][voicing][block];
        if (!chord.mapped) continue;
        k.mapped = true;
        // Key 120 an octave up with offset 7 is 139, which moves down to 127.
        for (std::uint32_t i = 0; i < chord.count && k.count < kMaxEnvelopeNotes; ++i)
            k.pitches[k.count++] = intoMidiRange(key + shift + chord.offset(i));
    }
}

}  // namespace vl
