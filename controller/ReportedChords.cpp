#include "ReportedChords.h"

#include <algorithm>

#include "chords/KeyTableBuilder.h"
#include "processor/KeyOutputs.h"
#include "processor/LeadOutputs.h"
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
    } else if (id >= kFirstLeadParamId && id < kFirstLeadParamId + kLeadParams) {
        leadPlaced();
    }
}

void ReportedChords::leadPlaced() {
    // Shown once all four values belong to the same chord, and only once.
    ReportedLeadPair pairs[kLeadParams];
    for (std::uint32_t slot = 0; slot < kLeadParams; ++slot) {
        if (!reportedLeadPair(outputs.value(kFirstLeadParamId + slot), pairs[slot])) return;
        if (pairs[slot].chord != pairs[0].chord) return;
    }
    if (pairs[0].chord == shownLead) return;
    shownLead = pairs[0].chord;
    // The placement moves notes by octaves only: each keeps the velocity
    // of the note of its pitch class in the chord as built, shown before.
    const std::vector<MidiNote>& built = sounding.shown();
    std::vector<MidiNote> notes;
    for (const ReportedLeadPair& pair : pairs) {
        for (int pitch : pair.pitches) {
            if (pitch < 0) continue;
            MidiNote note;
            note.pitch = static_cast<std::uint8_t>(pitch);
            const auto same =
                std::find_if(built.begin(), built.end(), [&](const MidiNote& b) { return b.pitch % 12 == pitch % 12; });
            if (same != built.end()) {
                note.velocity = same->velocity;
                note.channel = same->channel;
            }
            notes.push_back(note);
        }
    }
    if (notes.empty()) return;
    sounding.show(notes);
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
