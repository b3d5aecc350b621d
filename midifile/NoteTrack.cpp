#include "NoteTrack.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "processor/LeadVoicing.h"

namespace vl {
namespace {

constexpr double kMinFileTempo = 4.0;  // slower needs more than the 24 bits of a tempo event
constexpr double kMaxFileTempo = 1000.0;

// The chord's notes in the order the strum plays them: by pitch upwards,
// or downwards, or kept as they are without a strum.
void strumOrder(std::vector<MidiNote>& notes, bool strummed, bool down) {
    if (!strummed) return;
    std::stable_sort(notes.begin(), notes.end(), [down](const MidiNote& a, const MidiNote& b) {
        return down ? a.pitch > b.pitch : a.pitch < b.pitch;
    });
}

}  // namespace

double fileTempo(double bpm) noexcept {
    if (!(bpm > 0.0) || !std::isfinite(bpm)) return kDefaultTempoBpm;
    return std::clamp(bpm, kMinFileTempo, kMaxFileTempo);
}

std::uint32_t msToTicks(double ms, double bpm) noexcept {
    if (!(ms > 0.0)) return 0;
    return static_cast<std::uint32_t>(std::llround(ms * bpm * kTicksPerBeat / 60000.0));
}

NoteTrack layOutTake(const ProgressionTake& take) {
    NoteTrack track;
    const double bpm = fileTempo(take.tempoBpm);
    const PlaySettings& play = take.play;
    const double strumMs = std::min(play.strumMs, kMaxStrumMs);
    const bool strummed = msToTicks(strumMs, bpm) > 0 && play.direction != StrumDirection::kRandom;
    bool nextDown = false;  // the alternating strum starts upwards

    std::array<MidiNote, kMaxLeadNotes> previous{};
    std::uint32_t previousCount = 0;
    std::vector<MidiNote> notes;
    std::vector<NoteEvent> offs;
    std::uint32_t start = 0;
    for (const TakeChord& chord : take.chords) {
        const std::uint32_t beats = std::clamp<std::uint32_t>(chord.beats, kMinChordBeats, kMaxChordBeats);
        const std::uint32_t end = start + beats * kTicksPerBeat;

        notes.clear();
        for (MidiNote note : chord.notes) {
            if (notes.size() == kMaxLeadNotes) break;
            if (note.pitch > 127) continue;
            notes.push_back(note);
        }
        if (play.lead && !notes.empty()) {
            std::array<MidiNote, kMaxLeadNotes> placed{};
            const auto count = placeNearest(previous.data(), previousCount, notes.data(),
                                            static_cast<std::uint32_t>(notes.size()), placed.data());
            notes.assign(placed.begin(), placed.begin() + count);
            std::copy(placed.begin(), placed.begin() + count, previous.begin());
            previousCount = count;
        }
        bool down = play.direction == StrumDirection::kDown;
        if (strummed && play.direction == StrumDirection::kAlternate) {
            down = nextDown;
            nextDown = !nextDown;
        }
        strumOrder(notes, strummed, down);

        offs.clear();
        for (std::size_t j = 0; j < notes.size(); ++j) {
            const MidiNote& note = notes[j];
            const bool sounding =
                std::any_of(offs.begin(), offs.end(), [&](const NoteEvent& off) { return off.pitch == note.pitch; });
            // The j-th note of the strum, rounded on its own as the processor rounds it.
            const std::uint32_t tick = start + (strummed ? msToTicks(strumMs * static_cast<double>(j), bpm) : 0);
            if (sounding || tick >= end) continue;
            // A velocity of 0 would make the note-on a note-off.
            const auto velocity = static_cast<std::uint8_t>(std::clamp<int>(note.velocity, 1, 127));
            track.events.push_back({tick, true, note.pitch, velocity});
            offs.push_back({end, false, note.pitch, 0});
        }
        track.events.insert(track.events.end(), offs.begin(), offs.end());
        start = end;
    }
    track.length = start;
    // By tick; on a shared tick the note-offs first, otherwise as laid out.
    std::stable_sort(track.events.begin(), track.events.end(), [](const NoteEvent& a, const NoteEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : (!a.on && b.on);
    });
    return track;
}

}  // namespace vl
