// The settings a host can reach as parameters, as plain values: the scale,
// the transpose, the octave, the voicing, the keyboard mode, the strum, the
// humanizing spread, the velocity range and whether the saved chords follow
// the song. Each has a fixed parameter id (never reused, never moved: a new
// setting takes the next free id) and a range of evenly spaced values;
// value k of n is the normalized k / (n - 1).
//
// The processor keeps its own copy to apply a host's change at its sample
// offset; the controller reads and writes them through the model.
//
// [any] Plain data and pure functions: nothing allocates.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "ChoiceState.h"
#include "config/DocumentSet.h"

namespace vl {

enum class Setting : std::uint8_t {
    scale = 0,
    transpose,
    octave,
    voicing,
    keyboardMode,
    strumTime,
    strumDirection,
    humanize,
    lowestVelocity,
    highestVelocity,
    follow,
};
inline constexpr std::size_t kSettingCount = 11;
// Ids 1..63 belong to these settings; a setting's id is its index plus 1.
inline constexpr std::uint32_t kFirstSettingId = 1;
inline constexpr std::uint32_t kLastSettingId = 63;

struct SettingRange {
    std::int16_t first;   // the plain value of step 0
    std::int16_t stride;  // between neighbouring steps
    std::uint16_t count;  // of values, at least 2

    constexpr std::int32_t last() const noexcept { return first + stride * (count - 1); }
    // The nearest step of a normalized value; outside 0..1 (or NaN) the nearer end.
    constexpr std::int32_t plainOf(double normalized) const noexcept {
        if (!(normalized > 0.0)) return first;
        if (normalized >= 1.0) return last();
        return first + stride * static_cast<std::int32_t>(normalized * (count - 1) + 0.5);
    }
    constexpr double normalizedOf(std::int32_t plain) const noexcept {
        const std::int32_t clamped = plain < first ? first : plain > last() ? last() : plain;
        return static_cast<double>((clamped - first) / stride) / static_cast<double>(count - 1);
    }
    // Whether `plain` is one of the steps.
    constexpr bool holds(std::int32_t plain) const noexcept {
        return plain >= first && plain <= last() && (plain - first) % stride == 0;
    }
};

inline constexpr std::array<SettingRange, kSettingCount> kSettingRanges{{
    {0, 1, static_cast<std::uint16_t>(kScaleDocumentCount)},  // scale
    {0, 1, static_cast<std::uint16_t>(kTransposeCount)},      // transpose, semitones above C
    {kMinOctave, 1, kMaxOctave - kMinOctave + 1},             // octave
    {0, 1, kVoicingModeCount},                                // voicing
    {0, 1, kKeyboardModeCount},                               // keyboard mode
    {0, kPlayStepMs, kMaxStrumMs / kPlayStepMs + 1},          // strum time, ms
    {0, 1, kStrumDirectionCount},                             // strum direction
    {0, kPlayStepMs, kMaxHumanizeMs / kPlayStepMs + 1},       // humanize, ms
    {0, 1, kMaxVelocity + 1},                                 // lowest velocity
    {0, 1, kMaxVelocity + 1},                                 // highest velocity
    {0, 1, 2},                                                // follow: off, on
}};

constexpr std::uint32_t settingId(Setting s) noexcept { return kFirstSettingId + static_cast<std::uint32_t>(s); }
constexpr const SettingRange& rangeOf(Setting s) noexcept { return kSettingRanges[static_cast<std::size_t>(s)]; }
// The setting of a parameter id; false for any other id.
constexpr bool settingOfId(std::uint32_t id, Setting& out) noexcept {
    if (id < kFirstSettingId || id >= kFirstSettingId + kSettingCount) return false;
    out = static_cast<Setting>(id - kFirstSettingId);
    return true;
}

// One plain value per setting, each on a step of its range.
struct SettingValues {
    std::array<std::int16_t, kSettingCount> plain{};

    std::int32_t operator[](Setting s) const noexcept { return plain[static_cast<std::size_t>(s)]; }
    // Stores a value of the setting's range; false (nothing stored) otherwise.
    bool set(Setting s, std::int32_t value) noexcept {
        if (!rangeOf(s).holds(value)) return false;
        plain[static_cast<std::size_t>(s)] = static_cast<std::int16_t>(value);
        return true;
    }
    // How chords are played under these settings.
    PlaySettings play() const noexcept {
        return PlaySettings{static_cast<std::uint8_t>((*this)[Setting::strumTime]),
                            static_cast<StrumDirection>((*this)[Setting::strumDirection]),
                            static_cast<std::uint8_t>((*this)[Setting::humanize]),
                            (*this)[Setting::voicing] == kVoicingModeLead};
    }

    friend bool operator==(const SettingValues&, const SettingValues&) = default;
};

// The settings of a set of choices (values the codec checked).
SettingValues settingsOf(const ChoiceState& choices) noexcept;

}  // namespace vl
