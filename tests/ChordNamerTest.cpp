// Chord names as a musician writes them, from the compiled-in chord library.
#include <gtest/gtest.h>

#include "chords/ChordNamer.h"
#include "chords/ChordVoicing.h"

namespace vl {
namespace {

class ChordNames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        config = new ConfigData;
        config->loadDefaults();
        namer = new ChordNamer(config->chordLibrary);
    }
    static void TearDownTestSuite() {
        delete namer;
        delete config;
    }
    static inline ConfigData* config = nullptr;
    static inline ChordNamer* namer = nullptr;
};

struct NameCase {
    std::vector<std::uint8_t> pitches;
    std::string name;
};

TEST_F(ChordNames, NotesNameTheirChordWithTheBassWhenItIsNotTheRoot) {
    const NameCase cases[] = {
        {{60, 64, 67}, "C"},              // root position
        {{64, 67, 72}, "C/E"},            // first inversion
        {{67, 72, 76}, "C/G"},            // second inversion
        {{57, 65, 72}, "F/A"},            // spread out
        {{62, 70, 65}, "Bb/D"},           // in any order
        {{48, 60, 64, 67, 72, 76}, "C"},  // doubled
        {{62, 65, 69, 72}, "Dm7"},        // sevenths
        {{60, 64, 67, 71}, "Cmaj7"},      //
        {{59, 64, 67, 72}, "Cmaj7/B"},    //
        {{71, 74, 77, 79}, "G7/B"},       //
        {{59, 62, 65, 69}, "Bm7♭5"},      //
        {{59, 62, 65}, "B°"},             //
        {{60, 65, 67}, "Csus4"},          // on the bass where another root fits too (Fsus2)
        {{60, 64, 67, 69}, "C6"},         // and not Am7/C
        {{64, 67, 69, 72}, "Am7/E"},      // off the bass: the root nearest above it
        {{60, 64, 67, 74}, "Cadd2"},      // the shape without notes above the octave
        {{60, 67}, "C5"},                 // two notes
        {{67, 72}, "C5/G"},               //
        {{60, 64}, "C(no5)"},             //
        {{57, 60}, "Am(no5)"},            //
        {{60, 61}, ""},                   // no chord of the library
        {{60, 62, 63, 66}, ""},           //
        {{64, 70}, ""},                   // a shell names no root that is not sounding
        {{60, 72}, ""},                   // one pitch class
        {{}, ""},                         //
    };
    for (const NameCase& c : cases) {
        std::string notes;
        for (std::uint8_t p : c.pitches) notes += std::to_string(p) + " ";
        EXPECT_EQ(namer->name(c.pitches), c.name) << notes;
    }
}

// A chord box's label names what it is built from, not what sounds.
TEST_F(ChordNames, AChordBoxIsNamedByItsNotesNotItsLabel) {
    struct BoxCase {
        int scale;
        std::string group;
        int box;
        std::string label;
        std::string name;
    };
    const BoxCase cases[] = {
        {0, "major_stacks", 2, "Maj9\nUpper V", "Cmaj9"},  // a major third below G major
        {0, "major_stacks", 0, "Maj9", "Cmaj7"},           // a fifth below C major seven
        {1, "natural_minor_degree_1", 2, "maj +8", "Ab/C"},
        {1, "minor_stacks", 4, "Min11\nUpper\nbVII", "C9sus4"},
    };
    for (const BoxCase& c : cases) {
        config->selectScale(c.scale);
        const ChordGroup* group = nullptr;
        for (const ChordGroup& g : config->chordGroups)
            if (g.name == c.group) group = &g;
        ASSERT_NE(group, nullptr) << c.group;
        const ChordStackEntry& entry = group->chordStack.at(static_cast<std::size_t>(c.box));
        ASSERT_EQ(entry.label, c.label);
        VoicingSettings settings;
        std::vector<std::uint8_t> pitches;
        for (const MidiNote& n : buildChordNotes(settings, 0, 0, entry, *config)) pitches.push_back(n.pitch);
        EXPECT_EQ(namer->name(pitches), c.name) << c.group << " " << c.box;
    }
}

TEST(KeyName, IsTheTonicAndTheScale) {
    EXPECT_EQ(keyName(2, "Natural Minor"), "D Natural Minor");
    EXPECT_EQ(keyName(10, "Major"), "Bb Major");
    EXPECT_EQ(keyName(0, "Harmonic Minor"), "C Harmonic Minor");
}

}  // namespace
}  // namespace vl
