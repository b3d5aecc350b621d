/*
 * Converts a key table to a fixed-size message and back, with both directions using the same entry
 * layout. Decoding walks the entries twice, once to check and once to fill, so a bad last key
 * cannot leave a half-changed table.
 */
#include "KeyTable.h"

namespace vl {
namespace {

constexpr std::uint8_t kVelocityFromKeyFlag = 1;
constexpr std::uint8_t kMaxMidiByte = 127;

bool entryValid(const std::uint8_t* entry) noexcept {
    const std::uint8_t mapped = entry[0];
    const std::uint8_t count = entry[1];
    // An unmapped key must have count 0, but a mapped key may too: it then plays nothing.
    if (mapped > 1 || count > kMaxEnvelopeNotes || (mapped == 0 && count != 0)) return false;
    for (std::uint32_t i = 0; i < kMaxEnvelopeNotes; ++i) {
        // Pitches fill bytes 2 to 9 of an entry and velocities 10 to 17. Slots past the count are
        // checked as well.
        const std::uint8_t pitch = entry[2 + i];
        const std::uint8_t velocity = entry[2 + kMaxEnvelopeNotes + i];
        if (pitch > kMaxMidiByte || velocity > kMaxMidiByte) return false;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> encodeKeyTable(const KeyTable& table) {
    std::vector<std::uint8_t> bytes(kKeyTableSize, 0);
    bytes[0] = static_cast<std::uint8_t>(kKeyTableMagic & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(kKeyTableMagic >> 8);
    bytes[2] = kKeyTableVersion;
    bytes[3] = static_cast<std::uint8_t>(table.mode);
    bytes[4] = table.velocityFromKey ? kVelocityFromKeyFlag : 0;
    for (std::uint32_t k = 0; k < kKeyCount; ++k) {
        const KeyChord& key = table.keys[k];
        // Key 60, for example, starts at byte 5 + 60 * 18 = 1085.
        std::uint8_t* entry = bytes.data() + kKeyTableHeaderSize + k * kKeyEntrySize;
        entry[0] = key.mapped ? 1 : 0;
        entry[1] = key.mapped ? key.count : 0;
        for (std::uint32_t i = 0; i < entry[1] && i < kMaxEnvelopeNotes; ++i) {
            entry[2 + i] = key.pitches[i];
            entry[2 + kMaxEnvelopeNotes + i] = key.velocities[i];
        }
    }
    return bytes;
}

bool decodeKeyTable(const void* data, std::uint32_t size, KeyTable& out) noexcept {
    // The exact size, 5 + 128 * 18 = 2309 bytes, keeps every read below in range.
    if (data == nullptr || size != kKeyTableSize) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const auto magic = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    if (magic != kKeyTableMagic || bytes[2] != kKeyTableVersion) return false;
    if (bytes[3] >= kKeyboardModeCount || (bytes[4] & ~kVelocityFromKeyFlag) != 0) return false;
    for (std::uint32_t k = 0; k < kKeyCount; ++k)
        if (!entryValid(bytes + kKeyTableHeaderSize + k * kKeyEntrySize)) return false;

    out.mode = static_cast<KeyboardMode>(bytes[3]);
    out.velocityFromKey = (bytes[4] & kVelocityFromKeyFlag) != 0;
    for (std::uint32_t k = 0; k < kKeyCount; ++k) {
        const std::uint8_t* entry = bytes + kKeyTableHeaderSize + k * kKeyEntrySize;
        KeyChord& key = out.keys[k];
        key.mapped = entry[0] == 1;
        key.count = entry[1];
        for (std::uint32_t i = 0; i < kMaxEnvelopeNotes; ++i) {
            // Unused slots become 0 whatever the message held there, so tables that play the same
            // compare equal.
            const bool used = i < key.count;
            key.pitches[i] = used ? entry[2 + i] : 0;
            key.velocities[i] = used ? entry[2 + kMaxEnvelopeNotes + i] : 0;
        }
    }
    return true;
}

}  // namespace vl
