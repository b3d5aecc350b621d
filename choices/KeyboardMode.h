// What the keys arriving on "Event In" do.
#pragma once

#include <cstdint>
#include <cstring>

namespace vl {

enum class KeyboardMode : std::uint8_t {
    off = 0,     // every event passes through unchanged
    chords = 1,  // a key plays the chord of its note block, rooted on the key
    saved = 2,   // white keys from C3 up play the saved chords in bar order
};

inline constexpr std::uint8_t kKeyboardModeCount = 3;

// A message a host may send to the controller to choose the mode (the
// standalone's --keys does): one integer attribute, the mode's number.
inline constexpr const char* kKeyboardModeMessageId = "keyboardModeId";
inline constexpr const char* kKeyboardModeMessageAttr = "keyboardModeAttr";

// [any] "off", "chords" or "saved".
inline const char* keyboardModeName(KeyboardMode mode) noexcept {
    switch (mode) {
        case KeyboardMode::chords:
            return "chords";
        case KeyboardMode::saved:
            return "saved";
        default:
            return "off";
    }
}

// [any] The mode a name stands for; false, leaving `out` alone, for any other text.
inline bool parseKeyboardMode(const char* name, KeyboardMode& out) noexcept {
    if (name == nullptr) return false;
    for (std::uint8_t m = 0; m < kKeyboardModeCount; ++m) {
        if (std::strcmp(name, keyboardModeName(static_cast<KeyboardMode>(m))) == 0) {
            out = static_cast<KeyboardMode>(m);
            return true;
        }
    }
    return false;
}

// The mode after `mode` in the order off, chords, saved, off, ...
inline KeyboardMode nextKeyboardMode(KeyboardMode mode) noexcept {
    return static_cast<KeyboardMode>((static_cast<std::uint8_t>(mode) + 1) % kKeyboardModeCount);
}

}  // namespace vl
