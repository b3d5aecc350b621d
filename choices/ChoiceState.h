// Everything the user chose, as one plain record: what the saved state
// holds, what the controller's model keeps, what the processor checks.
// Ranges are defined here once; the codec refuses anything outside them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BlockChoice.h"
#include "KeyboardMode.h"
#include "PlaySettings.h"
#include "SavedChord.h"
#include "config/ScaleShape.h"

namespace vl {

inline constexpr std::size_t kDegreeCount = kMaxScalePositions;  // note blocks: one per semitone above the tonic
inline constexpr std::uint8_t kInversionCount = 8;
inline constexpr std::int8_t kMinOctave = -5;
inline constexpr std::int8_t kMaxOctave = 5;
inline constexpr std::int8_t kTransposeCount = 12;  // 0..11 semitones
inline constexpr std::uint8_t kVoicingModeCount = 7;
// Voicing mode 6, "Lead": every chord is built as with voicing Off, then the
// processor places it near the chord before (it alone sees every chord in
// the order it sounds).
inline constexpr std::uint8_t kVoicingModeLead = 6;
inline constexpr std::uint8_t kMaxVelocity = 127;
inline constexpr std::uint8_t kLayoutModeCount = 2;  // 0 vertical column, 1 block grid
inline constexpr std::size_t kMaxSavedChords = 255;  // the bar counts its buttons in one byte
inline constexpr std::size_t kMaxSavedChordNotes = 8;
inline constexpr std::size_t kMaxSavedChordLabel = 128;  // bytes
inline constexpr float kMinZoom = 0.05f;
inline constexpr float kMaxZoom = 50.0f;
inline constexpr float kMaxPan = 1.0e7f;  // view units either way from the origin

// The grid's camera: the centre of the view and its zoom (view units per
// logical pixel, 1/96 inch), or, while `fitted`, the whole grid fitted
// into the window whatever its size (x, y and zoom then keep the last pan
// and zoom, unused). A pan or a zoom ends `fitted`; the Home key sets it.
struct CameraChoice {
    float x = 0.0f;
    float y = 0.0f;
    float zoom = 1.0f;
    bool fitted = true;

    friend bool operator==(const CameraChoice&, const CameraChoice&) = default;
};

struct ChoiceState {
    std::uint8_t scale = 0;                          // index of the scale document
    std::array<BlockChoice, kDegreeCount> blocks{};  // by layout position
    std::uint8_t order = 0;                          // layout position placed first by the arrangement
    std::int8_t transpose = 0;
    std::int8_t octave = 0;
    std::uint8_t voicing = 0;
    std::uint8_t velocityMin = 63;
    std::uint8_t velocityMax = 127;
    std::uint8_t layoutMode = 1;
    bool statusHidden = false;
    std::uint8_t keyboardMode = 0;        // a KeyboardMode
    std::uint8_t strumMs = 0;             // 0..100 in steps of 5
    std::uint8_t strumDirection = 0;      // StrumDirection 0..3
    std::uint8_t humanizeMs = 0;          // 0..30 in steps of 5
    std::vector<SavedChord> savedChords;  // in bar order: the progression
    // The progression plays in time with the host's transport while it runs.
    bool follow = false;
    CameraChoice camera;

    friend bool operator==(const ChoiceState&, const ChoiceState&) = default;
};

// [any] How the processor plays chords under these choices.
inline PlaySettings playSettingsOf(const ChoiceState& s) noexcept {
    PlaySettings p;
    p.strumMs = s.strumMs <= kMaxStrumMs ? s.strumMs : kMaxStrumMs;
    p.direction =
        s.strumDirection < kStrumDirectionCount ? static_cast<StrumDirection>(s.strumDirection) : StrumDirection::kUp;
    p.humanizeMs = s.humanizeMs <= kMaxHumanizeMs ? s.humanizeMs : kMaxHumanizeMs;
    p.lead = s.voicing == kVoicingModeLead;
    return p;
}

// A fresh instance's choices: every block on its position's first group in
// scale 0 of `shapes` (blocks past the scale's layout on group 0).
ChoiceState defaultChoices(const std::vector<ScaleShape>& shapes);
// The blocks of scale `scale` as a new scale shows them: each position on its
// first group, inversion and chord box 0.
std::array<BlockChoice, kDegreeCount> defaultBlocks(const ScaleShape& scale);

}  // namespace vl
