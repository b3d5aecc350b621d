// Voice leading: a chord placed so that its voices move as little as
// possible from the previous chord's.
//
// Candidates: every inversion of the chord (its lowest k notes, k = 0..N-1,
// raised an octave) shifted by whole octaves, as long as every note stays
// within MIDI 0..127. The chord keeps its size: no note is added, dropped
// or doubled, and an inversion that would lift a note onto another of the
// chord (a root doubled an octave up) is no candidate.
//
// Distance between two chords: both are sorted by pitch (voice 0 the
// lowest) and voices are paired in order; when one chord has more notes,
// each of its extra upper voices is paired with the other chord's highest
// voice. The distance is the sum of the absolute semitone moves of all
// pairs. Example: 60 64 67 to 65 69 72 is 5 + 5 + 5 = 15; 60 64 67 to
// 55 59 62 65 is 5 + 5 + 5 + 2 = 17.
//
// The candidate with the smallest distance wins; on a tie the lower one
// (the lower lowest note, then the lower next note, and so on).
//
// [any] Pure, no allocation; used by the processor for every chord it starts.
#pragma once

#include <cstdint>

#include "choices/MidiNote.h"

namespace vl {

inline constexpr std::uint32_t kMaxLeadNotes = 8;

// Sum of absolute semitone moves between two chords, as defined above;
// 0 when either is empty. Neither needs to be sorted. At most 8 notes each.
std::uint32_t leadDistance(const MidiNote* a, std::uint32_t countA, const MidiNote* b, std::uint32_t countB) noexcept;

// Writes the placement of `chord` (count at most 8) nearest to `previous`
// into `out`, sorted by pitch; each note keeps its channel and velocity.
// With no previous chord, `chord` is copied unchanged. Returns the count
// written, always min(count, 8).
std::uint32_t placeNearest(const MidiNote* previous, std::uint32_t previousCount, const MidiNote* chord,
                           std::uint32_t count, MidiNote* out) noexcept;

}  // namespace vl
