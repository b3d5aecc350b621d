#include "ReportedChords.h"

#include <algorithm>

#include "chords/KeyTableBuilder.h"
#include "processor/KeyOutputs.h"
#include "processor/ProgressionOutputs.h"

namespace vl {

void ReportedChords::onOutput(std::uint32_t id) {
    const auto mode = static_cast<KeyboardMode>(choices.state().keyboardMode);
    if (id >= kFirstHeldKeyParamId && id < kLastKeyParamId) {
        heldKeysChanged(mode == KeyboardMode::off);
    } else if (id == kLastKeyParamId) {
        if (mode != KeyboardMode::off) keyPressed();
    } else if (id == kSoundingChordParamId) {
        progressionChanged();
    }
}

void ReportedChords::progressionChanged() {
    // 0 when the progression ends: what it played last stays.
    const std::uint32_t place = outputs.value(kSoundingChordParamId);
    const std::vector<SavedChord>& saved = choices.state().savedChords;
    if (place == 0 || place > saved.size()) return;
    sounding.show(saved[place - 1].notes);
}

void ReportedChords::heldKeysChanged(bool show) {
    std::vector<MidiNote> notes;
    std::bitset<128> now;
    for (std::uint32_t slot = 0; slot < kHeldKeySlots; ++slot) {
        ReportedKey key;
        if (!reportedKey(outputs.value(kFirstHeldKeyParamId + slot), key)) continue;
        MidiNote note;
        note.pitch = key.pitch;
        note.velocity = key.velocity;
        notes.push_back(note);
        now.set(key.pitch);
    }
    const bool pressed = (now & ~held).any();
    held = now;
    // One key is no chord: what sounded before stays.
    if (!show || !pressed || notes.size() < 2) return;
    std::sort(notes.begin(), notes.end(), [](const MidiNote& a, const MidiNote& b) { return a.pitch < b.pitch; });
    sounding.show(notes);
}

void ReportedChords::keyPressed() {
    ReportedKey key;
    if (!reportedKey(outputs.value(kLastKeyParamId), key)) return;
    // The table the processor plays from is the one these choices build.
    if (choices.state().scale != config.scaleIndex) return;
    const KeyTable table = buildKeyTable(choices.state(), config);
    const KeyChord& chord = table.keys[key.pitch];
    if (!chord.mapped) return;  // the key passes as it is
    std::vector<MidiNote> notes(chord.count);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        notes[i].pitch = chord.pitches[i];
        notes[i].velocity = table.velocityFromKey ? key.velocity : chord.velocities[i];
    }
    sounding.show(notes);
}

}  // namespace vl
