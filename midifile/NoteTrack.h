// A progression laid out in ticks: every note-on and note-off of every
// chord, in the order a file lists them.
//
// Each chord takes its span (its beats at kTicksPerBeat); its notes start
// at the span's start, spread by the strum, and end at the span's end. A
// note whose strum would start it at or after the end of its span does not
// sound, as when a chord is let go before its strum is through. With lead
// placement, each chord after the first is placed nearest the one before it
// as placed. Within a chord a pitch sounds once. On a shared tick the
// note-offs come before the next chord's note-ons.
//
// [any] Pure; no window, no plug-in.
#pragma once

#include <cstdint>
#include <vector>

#include "ProgressionTake.h"

namespace vl {

inline constexpr std::uint32_t kTicksPerBeat = 480;

struct NoteEvent {
    std::uint32_t tick = 0;
    bool on = false;
    std::uint8_t pitch = 0;
    std::uint8_t velocity = 0;  // of the note-on; 0 for a note-off

    friend bool operator==(const NoteEvent&, const NoteEvent&) = default;
};

// The tempo as a file carries it: within 4..1000 BPM, 120 for a value
// that is no positive number.
double fileTempo(double bpm) noexcept;

// Ticks of a strum offset of `ms` at `bpm` (already a file tempo).
std::uint32_t msToTicks(double ms, double bpm) noexcept;

struct NoteTrack {
    std::vector<NoteEvent> events;  // by tick
    std::uint32_t length = 0;       // ticks of all the spans
};

NoteTrack layOutTake(const ProgressionTake& take);

}  // namespace vl
