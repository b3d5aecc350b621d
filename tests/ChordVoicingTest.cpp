// Chord boxes turned into notes under every voicing, inversion, transpose
// and octave setting.
#include <gtest/gtest.h>

#include <random>

#include "chords/ChordVoicing.h"

namespace vl {
namespace {

// Keeps the order the notes were built in, with no sorting, so an expected list such as {64, 55,
// 72} also checks which note was moved.
std::vector<int> pitches(const std::vector<MidiNote>& notes) {
    std::vector<int> out;
    for (const MidiNote& n : notes) out.push_back(n.pitch);
    return out;
}

// Leaves the interval from the root and the octave bias at their defaults; tests that need them
// set them on the result.
ChordReference single(const std::string& id, bool invert = true, bool spreadable = true) {
    ChordReference r;
    r.chordId = id;
    r.invert = invert;
    r.spreadable = spreadable;
    return r;
}

class ChordVoicing : public ::testing::Test {
protected:
    // The fixtures derived from this one inherit the pair, so each suite loads its own library and
    // deletes it at its end through the same pointer. Within a suite the tests share it: a scale
    // selected by one stays selected for the next.
    static void SetUpTestSuite() {
        config = new ConfigData;
        config->loadDefaults();
    }
    static void TearDownTestSuite() { delete config; }

    // `degree` counts semitones above the root of degree 0, which sounds at 60 with default
    // settings: degree 5 starts a chord at 65.
    std::vector<int> play(const ChordStackEntry& entry, int degree, int inversion) {
        return pitches(buildChordNotes(settings, static_cast<std::uint8_t>(degree),
                                       static_cast<std::uint8_t>(inversion), entry, *config));
    }
    // Wraps the reference in an entry of one chord, so it takes the same path as a chord box,
    // library lookup included.
    std::vector<int> play(const ChordReference& r, int degree, int inversion) {
        ChordStackEntry entry;
        entry.chords = {r};
        return play(entry, degree, inversion);
    }

    static inline ConfigData* config = nullptr;
    // Not static, unlike the library: each test starts from default settings and may change them
    // freely.
    VoicingSettings settings;
};

struct MajCase {
    // Taken modulo the chord's size: for a triad 3 gives root position again and 7 gives the first
    // inversion.
    int inversion;
    int voicing;
    std::vector<int> expected;
};

class MajorTriad : public ChordVoicing, public ::testing::WithParamInterface<MajCase> {};

TEST_P(MajorTriad, FollowsInversionAndVoicing) {
    // The voicing applies after the inversion. For inversion 1 and voicing 5 the triad 60 64 67
    // first becomes 64 67 72, then its lowest note drops an octave and its last rises one: 52 67
    // 84. A number that names no voicing, such as 9, leaves the chord as Off does.
    settings.voicing = static_cast<std::uint8_t>(GetParam().voicing);
    EXPECT_EQ(play(single("maj"), 0, GetParam().inversion), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, MajorTriad,
    ::testing::Values(MajCase{0, 0, {60, 64, 67}}, MajCase{1, 0, {64, 67, 72}}, MajCase{2, 0, {67, 72, 76}},
                      MajCase{3, 0, {60, 64, 67}}, MajCase{7, 0, {64, 67, 72}}, MajCase{1, 1, {64, 67, 84}},
                      MajCase{1, 2, {64, 79, 72}}, MajCase{1, 3, {64, 55, 72}}, MajCase{1, 4, {52, 67, 72}},
                      MajCase{1, 5, {52, 67, 84}}, MajCase{0, 5, {48, 64, 79}}, MajCase{1, 9, {64, 67, 72}},
                      // Lead builds the chord as Off: the processor places it.
                      MajCase{1, 6, {64, 67, 72}}, MajCase{2, 6, {67, 72, 76}}),
    [](const auto& info) {
        // GoogleTest needs unique names of letters, digits and underscores, so two cases may not
        // share both inversion and voicing.
        return "inversion" + std::to_string(info.param.inversion) + "_voicing" + std::to_string(info.param.voicing);
    });

TEST_F(ChordVoicing, TwoChordEntryInvertsEachChordByItsOwnSize) {
    // Indexes the scale selected by default; the label check stops the test if the groups or boxes
    // are reordered.
    const ChordStackEntry& upperV = config->chordGroups.at(4).chordStack.at(2);
    ASSERT_EQ(upperV.label, "Maj9\nUpper V");
    EXPECT_EQ(play(upperV, 2, 0), (std::vector{50, 54, 69, 73, 76}));
    // The lower chord is lifted in place (50 becomes 62 and stays first), while the upper one is
    // rotated: 69 73 76 becomes 73 76 81.
    EXPECT_EQ(play(upperV, 2, 1), (std::vector{62, 54, 73, 76, 81}));
    settings.voicing = kVoicingWide;
    EXPECT_EQ(play(upperV, 2, 0), (std::vector{50, 54, 69, 73, 76})) << "neither chord is spreadable";
}

// A note the octave, transpose or voicing puts outside 0..127 moves by the
// fewest whole octaves back into range, in its place: the chord keeps its
// size and its pitch classes.
struct EdgeCase {
    // Becomes the test's name, so it must be unique and without spaces.
    const char* name;
    int octave;
    int transpose;
    int voicing;
    int octaveBias;
    const char* chord;
    int degree;
    std::vector<int> expected;
};

class ChordAtTheEdge : public ChordVoicing, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(ChordAtTheEdge, KeepsEveryNoteInRange) {
    const EdgeCase& c = GetParam();
    settings.octave = static_cast<std::int8_t>(c.octave);
    settings.transpose = static_cast<std::int8_t>(c.transpose);
    settings.voicing = static_cast<std::uint8_t>(c.voicing);
    ChordReference r = single(c.chord);
    r.octaveBias = static_cast<std::int8_t>(c.octaveBias);
    // Folding comes after the voicing. For "WideOnF" the chord is 125 129 132 136; Wide makes it
    // 113 129 132 148, and only then do the high notes come down, 148 by two octaves to 124. For
    // "Below" the root lands on -1 and rises to 11, while 3 and 6 stay.
    EXPECT_EQ(play(r, c.degree, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    ChordVoicing, ChordAtTheEdge,
    ::testing::Values(EdgeCase{"Above", 5, 0, kVoicingOff, 0, "maj9", 0, {120, 124, 127, 119, 122}},
                      EdgeCase{"AboveAltUp", 5, 0, kVoicingAltUp, 0, "maj9", 0, {120, 124, 127, 119, 122}},
                      EdgeCase{"WideOnF", 5, 0, kVoicingWide, 0, "maj7", 5, {113, 117, 120, 124}},
                      EdgeCase{"LeadAbove", 5, 0, kVoicingLead, 0, "maj7", 5, {125, 117, 120, 124}},
                      EdgeCase{"InRangeUnchanged", -5, 11, kVoicingOff, 0, "maj", 0, {11, 15, 18}},
                      EdgeCase{"Below", -5, 11, kVoicingOff, -1, "maj", 0, {11, 3, 6}},
                      EdgeCase{"BelowDrop2", -5, 0, kVoicingDrop2, 0, "maj", 0, {0, 4, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChordVoicing, SmallChordsAndVoicings) {
    struct Case {
        const char* id;
        int voicing;
        std::vector<int> expected;
    };
    // With two notes, Drop 2 lowers the first, 60 to 48, whereas Drop 3 and Wide need a larger
    // chord and change nothing.
    const Case cases[] = {
        {"root5", kVoicingDrop2, {48, 67}},  {"root5", kVoicingDrop3, {60, 67}}, {"root5", kVoicingWide, {60, 67}},
        {"root5", kVoicingLastUp, {60, 79}}, {"root5", kVoicingAltUp, {60, 79}},
    };
    for (const Case& c : cases) {
        settings.voicing = static_cast<std::uint8_t>(c.voicing);
        EXPECT_EQ(play(single(c.id), 0, 0), c.expected) << c.id << " voicing " << c.voicing;
    }
    // One-note chords: Last Up raises the only note, Drop 2 leaves it.
    ChordDefinition one{"one", "One", "1", {0}};
    ChordReference r = single("one");
    for (const auto& [voicing, pitch] : {std::pair{kVoicingLastUp, 72}, std::pair{kVoicingDrop2, 60}}) {
        settings.voicing = voicing;
        std::vector<MidiNote> notes;
        // This chord is not in the library, so its intervals are passed directly instead of being
        // looked up by id.
        appendReferenceNotes(settings, notes, 0, 0, r, one.intervals);
        EXPECT_EQ(pitches(notes), std::vector{pitch});
    }
}

TEST_F(ChordVoicing, UnspreadableAndNonInvertingChords) {
    settings.voicing = kVoicingLastUp;
    EXPECT_EQ(play(single("maj", true, false), 0, 1), (std::vector{64, 67, 72})) << "voicing ignored, inversion kept";
    // The inversion lifts 60 to 72 but leaves it first, so Last Up still raises the 67 at the end,
    // to 79.
    EXPECT_EQ(play(single("maj", false, true), 0, 1), (std::vector{72, 64, 79})) << "lifted in place, not rotated";
}

TEST_F(ChordVoicing, OffsetsAndMissingChords) {
    ChordStackEntry entry;
    ChordReference upper = single("min");
    upper.intervalFromRoot = 7;
    upper.octaveBias = 1;
    entry.chords = {single("no-such-chord"), upper};
    settings.transpose = 2;
    // The unknown id adds no notes and does not stop the chord after it. The root of that one is
    // 60 + 5 (degree) + 2 (transpose) + 7 (interval) + 12 (octave bias) = 86.
    EXPECT_EQ(play(entry, 5, 0), (std::vector{86, 89, 93}));
    std::vector<MidiNote> notes;
    appendReferenceNotes(settings, notes, 0, 0, upper, {});
    EXPECT_TRUE(notes.empty());
}

TEST_F(ChordVoicing, OneVelocityDrawPerNote) {
    settings.velocity = RandomVelocityRange(2024u);
    // A twin of the settings' generator with the same seed, advanced once per expected draw. The
    // default range is 63 to 127, hence the remainder by 65.
    std::mt19937 reference(2024u);
    // Puts the top two notes at 131 and 134, so both are folded; a second draw for a moved note
    // would put the twin out of step.
    settings.octave = 5;
    const auto notes = buildChordNotes(settings, 0, 0, ChordStackEntry{1, "", {single("maj9")}}, *config);
    ASSERT_EQ(notes.size(), 5u);
    for (const MidiNote& n : notes) {
        EXPECT_EQ(n.velocity, 63 + reference() % 65);
        EXPECT_EQ(n.flag, 1);
        EXPECT_EQ(n.channel, 0);
        EXPECT_EQ(n.noteId, 0);
    }
    EXPECT_EQ(settings.velocity.nextVelocity(), 63 + reference() % 65) << "one draw for each note, also those moved";

    // With equal bounds the range holds one value, so the velocity no longer depends on the
    // generator.
    settings.velocity.setMinVelocity(90);
    settings.velocity.setMaxVelocity(90);
    for (const MidiNote& n : buildChordNotes(settings, 0, 0, ChordStackEntry{1, "", {single("maj")}}, *config))
        EXPECT_EQ(n.velocity, 90);
}

TEST_F(ChordVoicing, LargestCompiledInEntryHasEightNotes) {
    std::size_t largest = 0;
    for (int s = 0; s < 4; ++s) {
        for (const ChordGroup& g : config->chordGroups)
            for (const ChordStackEntry& e : g.chordStack)
                largest = std::max(largest, buildChordNotes(settings, 0, 0, e, *config).size());
        config->selectNextScale();
    }
    // An exact count, not a limit: a larger entry in the compiled-in documents fails here, and so
    // does the loss of the largest one.
    EXPECT_EQ(largest, 8u);
}

}  // namespace
}  // namespace vl
