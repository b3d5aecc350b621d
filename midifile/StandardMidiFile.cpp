#include "StandardMidiFile.h"

#include <cmath>

namespace vl {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value >> 16);
    put16(out, value & 0xFFFFu);
}

// A chunk's four-letter type.
void putType(std::vector<std::uint8_t>& out, const char (&type)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(type[i]));
}

// A variable-length quantity: seven bits a byte, the highest first, every
// byte but the last with its top bit set. Deltas stay below 2^28.
void putDelta(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t bytes[4];
    int n = 0;
    do {
        bytes[n++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && n < 4);
    while (n > 1) out.push_back(static_cast<std::uint8_t>(bytes[--n] | 0x80));
    out.push_back(bytes[0]);
}

}  // namespace

std::vector<std::uint8_t> encodeMidiFile(const NoteTrack& track, double tempoBpm, std::string_view trackName) {
    std::vector<std::uint8_t> body;
    body.reserve(32 + trackName.size() + track.events.size() * 5);
    // Track name.
    putDelta(body, 0);
    body.insert(body.end(), {0xFF, 0x03});
    putDelta(body, static_cast<std::uint32_t>(trackName.size()));
    body.insert(body.end(), trackName.begin(), trackName.end());
    // Tempo: microseconds per quarter note, in three bytes.
    const auto perQuarter = static_cast<std::uint32_t>(std::llround(60000000.0 / fileTempo(tempoBpm)));
    putDelta(body, 0);
    body.insert(body.end(), {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(perQuarter >> 16),
                             static_cast<std::uint8_t>(perQuarter >> 8), static_cast<std::uint8_t>(perQuarter)});
    // 4/4, a click every quarter note, eight 32nds to a quarter.
    putDelta(body, 0);
    body.insert(body.end(), {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});

    std::uint32_t at = 0;
    for (const NoteEvent& e : track.events) {
        putDelta(body, e.tick - at);
        at = e.tick;
        // Channel 1: the low nibble 0. A note-off as 0x80 with velocity 64.
        body.push_back(e.on ? 0x90 : 0x80);
        body.push_back(static_cast<std::uint8_t>(e.pitch & 0x7F));
        body.push_back(e.on ? static_cast<std::uint8_t>(e.velocity & 0x7F) : 0x40);
    }
    putDelta(body, track.length > at ? track.length - at : 0);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> file;
    file.reserve(22 + body.size());
    putType(file, "MThd");
    put32(file, 6);
    put16(file, 0);  // format 0: one track
    put16(file, 1);
    put16(file, kTicksPerBeat);
    putType(file, "MTrk");
    put32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

std::vector<std::uint8_t> midiFileOf(const ProgressionTake& take) {
    return encodeMidiFile(layOutTake(take), take.tempoBpm);
}

}  // namespace vl
