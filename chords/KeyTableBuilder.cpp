#include "KeyTableBuilder.h"

#include <array>

#include "VoicingSettings.h"

#include "ChordVoicing.h"

namespace vl {
namespace {

void fill(KeyChord& key, const std::vector<MidiNote>& notes) {
    key.mapped = true;
    key.count = 0;
    for (const MidiNote& n : notes) {
        if (key.count == kMaxEnvelopeNotes) break;
        if (n.pitch > 127) continue;
        key.pitches[key.count] = n.pitch;
        key.velocities[key.count] = n.velocity > 127 ? 127 : n.velocity;
        ++key.count;
    }
}

// The chord box a block plays, or null where the scale lacks the block, its
// group or any chord of the group.
const ChordStackEntry* blockEntry(const std::array<BlockChoice, kDegreeCount>& blocks, int degree,
                                  const ConfigData& config) {
    if (static_cast<std::size_t>(degree) >= config.layout.size() || static_cast<std::size_t>(degree) >= blocks.size())
        return nullptr;
    const BlockChoice& choice = blocks[static_cast<std::size_t>(degree)];
    if (choice.group >= config.chordGroups.size()) return nullptr;
    const std::vector<ChordStackEntry>& stack = config.chordGroups[choice.group].chordStack;
    if (stack.empty()) return nullptr;
    return &stack[choice.chordBox < stack.size() ? choice.chordBox : 0];
}

void buildChordKeys(KeyTable& table, const ChoiceState& choices, const ConfigData& config) {
    // Velocities are drawn from a source of its own and then replaced.
    VoicingSettings placed{choices.octave, choices.transpose, choices.voicing, RandomVelocityRange(0)};
    const int transpose = choices.transpose;
    for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
        const int degree = ((key - transpose) % 12 + 12) % 12;
        const ChordStackEntry* entry = blockEntry(choices.blocks, degree, config);
        if (entry == nullptr) continue;
        const BlockChoice& choice = choices.blocks[static_cast<std::size_t>(degree)];
        // A click roots the block's chord on degree + transpose + 60 plus the
        // octave setting; the key's root is the key plus the octave setting.
        // The difference is a whole number of octaves.
        const int octaves = (key - 60 - degree - transpose) / 12;
        placed.octave = static_cast<std::int8_t>(choices.octave + octaves);
        fill(table.keys[static_cast<std::size_t>(key)],
             buildChordNotes(placed, static_cast<std::uint8_t>(degree), choice.inversion, *entry, config));
    }
}

}  // namespace

ScaleChords buildScaleChords(const std::array<BlockChoice, kDegreeCount>& blocks, const ConfigData& config) {
    ScaleChords chords{};
    std::vector<std::int32_t> pitches;
    for (std::uint8_t voicing = 0; voicing < kVoicingModeCount; ++voicing) {
        // Built on the key 60 + degree with the octave setting 0: each pitch
        // less that key is its offset from any key.
        const VoicingSettings placed{0, 0, voicing, RandomVelocityRange(0)};
        for (int degree = 0; degree < static_cast<int>(kBlockCount); ++degree) {
            const ChordStackEntry* entry = blockEntry(blocks, degree, config);
            if (entry == nullptr) continue;
            const std::uint8_t inversion = blocks[static_cast<std::size_t>(degree)].inversion;
            pitches.clear();
            for (const ChordReference& reference : entry->chords) {
                const auto it = config.chordLibrary.find(reference.chordId);
                if (it == config.chordLibrary.end()) continue;
                appendReferencePitches(placed, pitches, static_cast<std::uint8_t>(degree), inversion, reference,
                                       it->second.intervals);
            }
            BlockChord& chord = chords[voicing][static_cast<std::size_t>(degree)];
            chord.mapped = true;
            for (const std::int32_t pitch : pitches) {
                if (chord.count == kMaxBlockChordNotes) break;
                std::int32_t offset = pitch - 60 - degree;
                // Further away, every key moves the note into range alike.
                if (offset > kMaxPitchOffset) offset -= (offset - kMaxPitchOffset + 11) / 12 * 12;
                if (offset < -kMaxPitchOffset) offset += (-kMaxPitchOffset - offset + 11) / 12 * 12;
                chord.setOffset(chord.count++, static_cast<std::int16_t>(offset));
            }
        }
    }
    return chords;
}

KeyTable buildSavedKeyTable(const std::vector<SavedChord>& saved) {
    KeyTable table;
    table.mode = KeyboardMode::saved;
    for (int key = kFirstSavedChordKey; key < static_cast<int>(kKeyCount); ++key) {
        const int index = savedChordIndexOfKey(static_cast<std::uint8_t>(key));
        if (index < 0 || static_cast<std::size_t>(index) >= saved.size()) continue;
        fill(table.keys[static_cast<std::size_t>(key)], saved[static_cast<std::size_t>(index)].notes);
    }
    return table;
}

int savedChordIndexOfKey(std::uint8_t key) noexcept {
    // Place of each pitch class among the white keys of its octave; -1 for black.
    static constexpr std::array<int, 12> kWhitePlace{0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6};
    if (key < kFirstSavedChordKey) return -1;
    const int above = key - kFirstSavedChordKey;  // C3 starts an octave
    const int place = kWhitePlace[static_cast<std::size_t>(above % 12)];
    return place < 0 ? -1 : above / 12 * 7 + place;
}

KeyTable buildKeyTable(const ChoiceState& choices, const ConfigData& config) {
    if (choices.keyboardMode == static_cast<std::uint8_t>(KeyboardMode::saved))
        return buildSavedKeyTable(choices.savedChords);
    KeyTable table;
    if (choices.keyboardMode >= kKeyboardModeCount) return table;  // off
    table.mode = static_cast<KeyboardMode>(choices.keyboardMode);
    table.velocityFromKey = table.mode == KeyboardMode::chords;
    if (table.mode == KeyboardMode::chords) buildChordKeys(table, choices, config);
    return table;
}

}  // namespace vl
