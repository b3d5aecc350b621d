/*
 * Converts a chord to and from its byte envelope one field at a time, through shifts, so neither
 * the machine's byte order nor the buffer's alignment matters. Encoding sizes the buffer once and
 * fills it in place; decoding matches the stated count against the size before it reads a note.
 */
#include "NoteMessages.h"

#include <cstring>

namespace vl {
namespace {

template <typename T>
void putLE(std::uint8_t* dst, T value) {
    // The low byte goes first: 0x564C is stored as 4C, then 56.
    for (std::size_t i = 0; i < sizeof(T); ++i) dst[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <typename T>
T getLE(const std::uint8_t* src) {
    T value = 0;
    // The byte is widened to T before the shift; otherwise it would be promoted to int, too narrow
    // for the upper bytes of a 64-bit T.
    for (std::size_t i = 0; i < sizeof(T); ++i) value = static_cast<T>(value | (static_cast<T>(src[i]) << (8 * i)));
    return value;
}

void putNote(std::uint8_t* dst, const MidiNote& n) {
    dst[0] = n.flag;
    dst[1] = n.channel;
    dst[2] = n.pitch;
    dst[3] = n.velocity;
    // A negative id travels as its two's complement bits: -1 becomes four bytes of FF.
    putLE<std::uint32_t>(dst + 4, static_cast<std::uint32_t>(n.noteId));
}

MidiNote getNote(const std::uint8_t* src) {
    MidiNote n;
    n.flag = src[0];
    n.channel = src[1];
    n.pitch = src[2];
    n.velocity = src[3];
    n.noteId = static_cast<std::int32_t>(getLE<std::uint32_t>(src + 4));
    return n;
}

}  // namespace

std::vector<std::uint8_t> encodeEnvelope(const std::vector<MidiNote>& notes) {
    // Three notes take 14 + 3 * 8 = 38 bytes.
    std::vector<std::uint8_t> bytes(kEnvelopeHeaderSize + sizeof(MidiNote) * notes.size());
    putLE<std::uint16_t>(bytes.data(), kEnvelopeMagic);
    putLE<std::uint32_t>(bytes.data() + 2, static_cast<std::uint32_t>(notes.size()));
    putLE<std::uint64_t>(bytes.data() + 6, kEnvelopeFixedValue);
    for (std::size_t i = 0; i < notes.size(); ++i)
        putNote(bytes.data() + kEnvelopeHeaderSize + sizeof(MidiNote) * i, notes[i]);
    return bytes;
}

bool decodeEnvelope(const void* data, std::uint32_t size, DecodedChord& out) noexcept {
    if (data == nullptr || size == 0) return false;
    if (size < kEnvelopeHeaderSize) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (getLE<std::uint16_t>(bytes) != kEnvelopeMagic) return false;
    const std::uint32_t count = getLE<std::uint32_t>(bytes + 2);
    // 64-bit arithmetic: a huge count cannot wrap around to match the size.
    if (std::uint64_t{kEnvelopeHeaderSize} + std::uint64_t{sizeof(MidiNote)} * count != size) return false;
    // A longer chord is cut, not rejected: 10 notes in 94 bytes pass the size check and yield the
    // first 8. Entries past the count keep what they held.
    out.count = count < kMaxEnvelopeNotes ? count : kMaxEnvelopeNotes;
    for (std::uint32_t i = 0; i < out.count; ++i)
        out.notes[i] = getNote(bytes + kEnvelopeHeaderSize + sizeof(MidiNote) * i);
    return true;
}

}  // namespace vl
