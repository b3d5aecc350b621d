#pragma once

#include <bitset>
#include <cstdint>

#include "ChoiceModel.h"
#include "OutputValues.h"
#include "SoundingChord.h"
#include "config/ConfigData.h"

namespace vl {

// Turns what the processor reports into the chord that sounds: the saved
// chord the progression plays; and of the keys on "Event In": with the
// keyboard mode off, two or more keys held make it
// (the library names it, or its notes are listed) whenever a key is pressed
// (a release leaves the chord shown: the host hands the slots on one by
// one, and a chord half let go is no chord played); in chords and saved
// mode the key pressed last plays the chord the key table gives it. With
// the lead voicing the processor moves each chord near the previous one and
// reports the notes it started: they replace the chord as built (the host
// hands them on after the report of what started the chord, being written
// later in the block).
//
// [main] Used only on the controller's thread.
class ReportedChords {
public:
    ReportedChords(const OutputValues& outputs, const ChoiceModel& choices, const ConfigData& config,
                   SoundingChord& sounding) noexcept
        : outputs(outputs), choices(choices), config(config), sounding(sounding) {}

    // After the host handed on the value of output parameter `id`.
    void onOutput(std::uint32_t id);

private:
    void heldKeysChanged(bool show);
    void keyPressed();
    void progressionChanged();
    void leadPlaced();

    const OutputValues& outputs;
    const ChoiceModel& choices;
    const ConfigData& config;
    SoundingChord& sounding;
    std::bitset<128> held;                 // the pitches the slots held when last seen
    std::uint32_t shownLead = UINT32_MAX;  // the number of the placed chord shown last
};

}  // namespace vl
