/*
 * Turns the saved chords of the choices into a take, whole or one chord alone; both builders start
 * from the same empty take, so tempo and play settings are filled in alike.
 */
#include "ChoiceTakes.h"

namespace vl {
namespace {

ProgressionTake emptyTake(const ChoiceState& choices, double tempoBpm) {
    ProgressionTake take;
    // Kept as given, even when zero or not finite: fileTempo puts in the default later.
    take.tempoBpm = tempoBpm;
    take.play = playSettingsOf(choices);
    return take;
}

TakeChord takeChordOf(const SavedChord& saved) {
    TakeChord chord;
    chord.notes = saved.notes;
    chord.beats = saved.beats;
    return chord;
}

}  // namespace

ProgressionTake progressionTake(const ChoiceState& choices, double tempoBpm) {
    ProgressionTake take = emptyTake(choices, tempoBpm);
    for (const SavedChord& saved : choices.savedChords) take.chords.push_back(takeChordOf(saved));
    return take;
}

ProgressionTake chordTake(const ChoiceState& choices, std::size_t index, double tempoBpm) {
    ProgressionTake take = emptyTake(choices, tempoBpm);
    if (index < choices.savedChords.size()) take.chords.push_back(takeChordOf(choices.savedChords[index]));
    return take;
}

}  // namespace vl
