/*
 * Turns a stack of chord references into MIDI notes. buildChordNotes looks up each reference's
 * intervals, appendReferencePitches computes unbounded pitches from them, and appendReferenceNotes
 * brings those into MIDI range and gives each a velocity. Results are appended in order, so the
 * references' notes follow one another.
 */
#include "ChordVoicing.h"

namespace vl {
namespace {

// The voicing mode's shift, in semitones, of emission position p of n notes.
std::int32_t voicingShift(std::uint8_t mode, std::size_t p, std::size_t n) {
    // Positions count from 0 in emission order, not by pitch. The size tests keep n - 2 and n - 3
    // from wrapping below zero.
    switch (mode) {
        case kVoicingLastUp:
            return p == n - 1 ? 12 : 0;
        case kVoicingAltUp:
            return p % 2 == 1 ? 12 : 0;
        case kVoicingDrop2:
            return n >= 2 && p == n - 2 ? -12 : 0;
        case kVoicingDrop3:
            return n >= 3 && p == n - 3 ? -12 : 0;
        case kVoicingWide:
            if (n < 3) return 0;
            return p == 0 ? -12 : p == n - 1 ? 12 : 0;
        default:
            return 0;
    }
}

}  // namespace

void appendReferencePitches(const VoicingSettings& settings, std::vector<std::int32_t>& pitches,
                            std::uint8_t degreeIndex, std::uint8_t inversion, const ChordReference& reference,
                            const std::vector<std::int32_t>& intervals) {
    const std::size_t n = intervals.size();
    // An empty chord must leave here, before the remainders by n below.
    if (n == 0) return;
    // For intervals 0, 4, 7 and inversion 1, c is 1 and the 0 becomes 12. With reference.invert
    // the output starts at index c, giving 4, 7, 12; without it, 12, 4, 7.
    const std::size_t c = inversion % n;  // the c lowest-indexed intervals go up an octave
    const std::int32_t base = std::int32_t{degreeIndex} + settings.transpose +
                              12 * (std::int32_t{settings.octave} + reference.octaveBias) +
                              std::int32_t{reference.intervalFromRoot} + 60;
    const std::size_t start = reference.invert ? c : 0;
    for (std::size_t p = 0; p < n; ++p) {
        const std::size_t k = (start + p) % n;
        // Summed in 64 bits so that a very large interval cannot overflow before it is reduced
        // below.
        std::int64_t pitch = std::int64_t{intervals[k]} + (k < c ? 12 : 0) + base;
        if (reference.spreadable) pitch += voicingShift(settings.voicing, p, n);
        // Far outside 0..127 only the pitch class counts: kept within int32 by octaves.
        if (pitch > 1000000 || pitch < -1000000) pitch = pitch % 12 + (pitch > 0 ? 960000 : -960000);
        pitches.push_back(static_cast<std::int32_t>(pitch));
    }
}

void appendReferenceNotes(VoicingSettings& settings, std::vector<MidiNote>& notes, std::uint8_t degreeIndex,
                          std::uint8_t inversion, const ChordReference& reference,
                          const std::vector<std::int32_t>& intervals) {
    std::vector<std::int32_t> pitches;
    appendReferencePitches(settings, pitches, degreeIndex, inversion, reference, intervals);
    for (const std::int32_t pitch : pitches) {
        MidiNote note;
        note.pitch = intoMidiRange(pitch);
        // One velocity is drawn per note, in emission order, and this is why settings is not
        // const.
        note.velocity = settings.velocity.nextVelocity();
        notes.push_back(note);
    }
}

std::vector<MidiNote> buildChordNotes(VoicingSettings& settings, std::uint8_t degreeIndex, std::uint8_t inversion,
                                      const ChordStackEntry& entry, const ConfigData& config) {
    std::vector<MidiNote> notes;
    for (const ChordReference& reference : entry.chords) {
        const auto it = config.chordLibrary.find(reference.chordId);
        // An unknown chord is skipped without drawing velocities; the other references still
        // sound.
        if (it == config.chordLibrary.end()) continue;
        appendReferenceNotes(settings, notes, degreeIndex, inversion, reference, it->second.intervals);
    }
    return notes;
}

}  // namespace vl
