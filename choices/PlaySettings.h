// How the processor plays each chord it starts: a strum (time between
// successive notes and their order), a humanizing timing spread, and
// whether chords are placed to lead smoothly from the previous one.
//
// The controller sends them in the play-settings message (four bytes:
// strum time in ms, direction, spread in ms, lead 0/1); the processor keeps
// them packed in one atomic word, so the audio thread reads them whole.
#pragma once

#include <cstdint>

namespace vl {

inline constexpr const char* kPlaySettingsMessageId = "velaPlaySettingsId";
inline constexpr const char* kPlaySettingsMessageAttr = "velaPlaySettingsAttr";
inline constexpr std::uint32_t kPlaySettingsSize = 4;

inline constexpr std::uint8_t kMaxStrumMs = 100;
inline constexpr std::uint8_t kMaxHumanizeMs = 30;
inline constexpr std::uint8_t kPlayStepMs = 5;

enum class StrumDirection : std::uint8_t {
    kUp = 0,         // lowest note first
    kDown = 1,       // highest note first
    kAlternate = 2,  // up, then down for the next chord, and so on
    kRandom = 3,     // a new order for every chord
};
inline constexpr std::uint8_t kStrumDirectionCount = 4;

struct PlaySettings {
    std::uint8_t strumMs = 0;  // 0..100: time between successive notes of a chord
    StrumDirection direction = StrumDirection::kUp;
    std::uint8_t humanizeMs = 0;  // 0..30: each note starts up to this much later
    bool lead = false;            // place each chord near the previous one

    friend bool operator==(const PlaySettings&, const PlaySettings&) = default;

    // [any] The four message bytes, and back. Decoding refuses any value
    // out of range (false, `out` untouched).
    void encode(std::uint8_t (&bytes)[kPlaySettingsSize]) const noexcept {
        bytes[0] = strumMs;
        bytes[1] = static_cast<std::uint8_t>(direction);
        bytes[2] = humanizeMs;
        bytes[3] = lead ? 1 : 0;
    }
    static bool decode(const void* data, std::uint32_t size, PlaySettings& out) noexcept {
        if (data == nullptr || size != kPlaySettingsSize) return false;
        const auto* b = static_cast<const std::uint8_t*>(data);
        if (b[0] > kMaxStrumMs || b[1] >= kStrumDirectionCount || b[2] > kMaxHumanizeMs || b[3] > 1) return false;
        out = PlaySettings{b[0], static_cast<StrumDirection>(b[1]), b[2], b[3] == 1};
        return true;
    }

    // [any] One word for an atomic hand-over.
    std::uint32_t pack() const noexcept {
        return std::uint32_t{strumMs} | std::uint32_t{static_cast<std::uint8_t>(direction)} << 8 |
               std::uint32_t{humanizeMs} << 16 | std::uint32_t{lead ? 1u : 0u} << 24;
    }
    static PlaySettings unpack(std::uint32_t word) noexcept {
        return PlaySettings{static_cast<std::uint8_t>(word), static_cast<StrumDirection>((word >> 8) & 3u),
                            static_cast<std::uint8_t>(word >> 16), ((word >> 24) & 1u) != 0};
    }
};

}  // namespace vl
