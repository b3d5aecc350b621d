// The progression of the user's choices as a file takes it: the saved
// chords in bar order, each with its notes as saved and its length, under
// the choices' strum and lead.
#pragma once

#include <cstddef>

#include "ProgressionTake.h"
#include "choices/ChoiceState.h"

namespace vl {

// [any] Every saved chord; no chords when none is saved. A tempo that is
// no positive number (none known) writes the default.
ProgressionTake progressionTake(const ChoiceState& choices, double tempoBpm);
// [any] Saved chord `index` alone (as the first of a progression plays it);
// no chords for an index past the list.
ProgressionTake chordTake(const ChoiceState& choices, std::size_t index, double tempoBpm);

}  // namespace vl
