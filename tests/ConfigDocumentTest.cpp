// The compiled-in documents: what the rest of the system relies on, and a
// sample of exact entries from each table.
#include <gtest/gtest.h>

#include <set>

#include "config/ConfigData.h"
#include "config/JsonConfigLoader.h"
#include "resources/EmbeddedResources.h"

namespace vl {
namespace {

struct Scale {
    const char* name;
    std::size_t groups;
};
// The order follows the scale documents: the index into this table is also the index into
// `layouts` and `groups`.
constexpr Scale kScales[] = {{"Major", 6}, {"Natural Minor", 13}, {"Harmonic Minor", 13}, {"Melodic Minor", 13}};

class CompiledDocuments : public ::testing::Test {
protected:
    // Reads the documents through the loader directly, without ConfigData and its validation, so
    // the tests below check the raw contents themselves. The loader appends to the vectors it is
    // given, so each scale has its own pair. A false result from the library load would mean that
    // reading stopped early, for example at a duplicate id.
    static void SetUpTestSuite() {
        JsonConfigLoader loader;
        const DocumentSet& docs = compiledInDocuments();
        library = new ChordLibrary;
        EXPECT_TRUE(loader.loadChordLibrary(docs.chordLibrary.text, docs.chordLibrary.size, *library));
        styles = new GroupStyleMap;
        loader.loadGroupStyles(docs.theme.text, docs.theme.size, *styles);
        for (std::size_t i = 0; i < kScaleDocumentCount; ++i) {
            loader.loadLayout(docs.scales[i].text, docs.scales[i].size, layouts[i]);
            loader.loadChordGroups(docs.scales[i].text, docs.scales[i].size, groups[i]);
        }
    }
    static void TearDownTestSuite() {
        delete library;
        delete styles;
    }

    // Looks a group up by name, because the groups after the first six differ between scales. An
    // unknown group or a box index past the end throws std::out_of_range, which fails the test
    // rather than reading a wrong entry.
    static const ChordStackEntry& entry(std::size_t scale, const std::string& group, std::size_t box) {
        for (const ChordGroup& g : groups[scale])
            if (g.name == group) return g.chordStack.at(box);
        throw std::out_of_range("no group " + group);
    }

    static inline ChordLibrary* library = nullptr;
    static inline GroupStyleMap* styles = nullptr;
    static inline std::vector<LayoutInterval> layouts[kScaleDocumentCount];
    static inline std::vector<ChordGroup> groups[kScaleDocumentCount];
};

// The lower chord of a two-chord entry sits on the root one octave down and takes no part in
// rotation or spreading, so the bass stays in place while the upper chord changes.
void expectBass(const ChordReference& r, const char* id) {
    EXPECT_EQ(r.chordId, id);
    EXPECT_EQ(r.intervalFromRoot, 0);
    EXPECT_EQ(r.octaveBias, -1);
    EXPECT_FALSE(r.invert);
    EXPECT_FALSE(r.spreadable);
}

// The upper chord starts k semitones above the root in the normal octave. It follows the inversion
// but not the voicing.
void expectUpper(const ChordReference& r, const char* id, int k) {
    EXPECT_EQ(r.chordId, id);
    EXPECT_EQ(r.intervalFromRoot, k);
    EXPECT_EQ(r.octaveBias, 0);
    EXPECT_TRUE(r.invert);
    EXPECT_FALSE(r.spreadable);
}

TEST_F(CompiledDocuments, HoldWhatTheEditorReliesOn) {
    EXPECT_EQ(library->size(), 51u);
    EXPECT_EQ(styles->size(), 27u);
    // Collects the chord ids used by any scale, to be compared with the library after the loop.
    std::set<std::string> used;
    for (std::size_t s = 0; s < kScaleDocumentCount; ++s) {
        SCOPED_TRACE(kScales[s].name);
        // These are assertions that stop the test, because the loops below index by the expected
        // sizes.
        ASSERT_EQ(groups[s].size(), kScales[s].groups);
        ASSERT_EQ(layouts[s].size(), 12u);
        for (std::size_t k = 0; k < 12; ++k) {
            EXPECT_EQ(layouts[s][k].intervalFromTonic, static_cast<int>(k));
            // The start group is used as an index into this scale's groups, so it has to be
            // smaller than their number.
            EXPECT_LT(layouts[s][k].defaultLayer, groups[s].size());
            if (!layouts[s][k].isIncluded) {
                EXPECT_EQ(layouts[s][k].defaultLayer, 3) << "outside the scale: chromatic";
            }
        }
        // The first six groups have the same names in the same order in all four scales. Position
        // 3 is what makes the start group 3 above mean chromatic.
        const char* base[] = {"major", "minor", "tension", "chromatic", "major_stacks", "minor_stacks"};
        for (std::size_t g = 0; g < groups[s].size(); ++g) {
            const ChordGroup& group = groups[s][g];
            if (g < 6) {
                EXPECT_EQ(group.name, base[g]);
            }
            EXPECT_EQ(group.chordStack.size(), 10u) << group.name;
            // A group without a style would make the scale fail validation, so every name needs
            // its entry in the theme.
            EXPECT_EQ(styles->count(group.name), 1u) << group.name;
            for (const ChordStackEntry& e : group.chordStack) {
                EXPECT_EQ(e.stackGapOctaves, 1);
                EXPECT_FALSE(e.chords.empty());
                for (const ChordReference& r : e.chords) {
                    // Playing an entry skips a chord the library does not know, so a misspelt id
                    // would lose notes silently. It is caught here instead.
                    EXPECT_EQ(library->count(r.chordId), 1u) << r.chordId;
                    used.insert(r.chordId);
                }
            }
        }
    }
    // The 37 used ids and the 14 listed below add up to the library's 51. A document change that
    // uses one of the 14, or drops the last use of another chord, has to update this test.
    EXPECT_EQ(used.size(), 37u);
    for (const char* unused : {"add2", "dom9", "dom11", "dom13", "dom7sus4", "dom9sus4", "dom7b13", "quartal7",
                               "sus2add4", "sus4add2", "maj7no3", "min7no3", "shellMaj7", "shellMin7"})
        EXPECT_EQ(used.count(unused), 0u) << unused;
}

TEST_F(CompiledDocuments, MinorScalesStartEachDegreeOnItsOwnGroup) {
    // Rows are the natural, harmonic and melodic minor, columns the semitones above the tonic.
    // Groups 6 to 12 belong to degrees 1 to 7, and 3 marks a note outside the scale. The rows
    // differ in the upper degrees: the seventh is at semitone 10 in natural minor and at 11 in the
    // others, and the sixth moves from 8 to 9 in melodic minor.
    const int expected[3][12] = {{6, 3, 7, 8, 3, 9, 3, 10, 11, 3, 12, 3},
                                 {6, 3, 7, 8, 3, 9, 3, 10, 11, 3, 3, 12},
                                 {6, 3, 7, 8, 3, 9, 3, 10, 3, 11, 3, 12}};
    const char* prefix[] = {"natural", "harmonic", "melodic"};
    for (int m = 0; m < 3; ++m) {
        // The minor scales follow Major in the document order, hence the m + 1.
        for (int k = 0; k < 12; ++k) EXPECT_EQ(layouts[m + 1][k].defaultLayer, expected[m][k]) << prefix[m] << " " << k;
        // Degree n is group 5 + n: degree 1 comes right after the six shared groups, at index 6.
        for (int n = 1; n <= 7; ++n)
            EXPECT_EQ(groups[m + 1][5 + n].name, std::string(prefix[m]) + "_minor_degree_" + std::to_string(n));
    }
    // Major has no degree groups. Semitones 0, 5 and 7 start on major, 2, 4 and 9 on minor, 11 on
    // tension and the rest on chromatic.
    const int major[] = {0, 3, 1, 3, 1, 0, 3, 0, 3, 1, 3, 2};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(layouts[0][k].defaultLayer, major[k]);
}

TEST_F(CompiledDocuments, SampleEntriesAreExact) {
    const ChordDefinition& dom7b9 = library->at("dom7b9");
    // The escapes are the flat, sharp and degree signs. Comparing them checks that non-ASCII text
    // comes through parsing unchanged.
    EXPECT_EQ(dom7b9.label, "Dominant 7\u266d9");
    EXPECT_EQ(dom7b9.shortLabel, "7\u266d9");
    EXPECT_EQ(dom7b9.intervals, (std::vector<std::int32_t>{0, 4, 7, 10, 13}));
    EXPECT_EQ(library->at("dim7").shortLabel, "\u00b07");
    EXPECT_EQ(library->at("maj9#11").label, "Major 9\u266f11");
    EXPECT_EQ(library->at("min7b5").label, "Minor 7\u266d5 (Half-diminished)");
    // This shell chord has no 0 among its intervals, so code must not assume that a chord's first
    // note is its root.
    EXPECT_EQ(library->at("shell7").intervals, (std::vector<std::int32_t>{4, 10}));
    EXPECT_EQ(library->at("maj13").intervals, (std::vector<std::int32_t>{0, 4, 7, 11, 14, 21}));
    // Two ids may share the same intervals; only a repeated id counts as a duplicate.
    EXPECT_EQ(library->at("sus2add4").intervals, library->at("sus4add2").intervals);

    const ChordStackEntry& upperV = entry(0, "major_stacks", 2);
    EXPECT_EQ(upperV.label, "Maj9\nUpper V");
    // The size is asserted first, because the next two lines index both chords.
    ASSERT_EQ(upperV.chords.size(), 2u);
    expectBass(upperV.chords[0], "root3");
    expectUpper(upperV.chords[1], "maj", 7);

    const ChordStackEntry& maj = entry(0, "major", 0);
    EXPECT_EQ(maj.label, "maj");
    ASSERT_EQ(maj.chords.size(), 1u);
    EXPECT_EQ(maj.chords[0].chordId, "maj");
    EXPECT_TRUE(maj.chords[0].invert && maj.chords[0].spreadable);
    EXPECT_EQ(entry(0, "chromatic", 9).label, "pow\n5");
    EXPECT_EQ(entry(0, "minor_stacks", 4).label, "Min11\nUpper\nbVII");
    // The bVII of the label is 10 semitones above the root, which is the interval the upper chord
    // must carry.
    expectUpper(entry(0, "minor_stacks", 4).chords[1], "maj", 10);
    expectBass(entry(0, "major_stacks", 9).chords[0], "shell7");

    // Here the bass is rootb3 and the upper chord starts 10 semitones up, matching the +10 in the
    // label.
    const ChordStackEntry& exception = entry(2, "harmonic_minor_degree_2", 8);
    EXPECT_EQ(exception.label, "sus2\n+10");
    expectBass(exception.chords[0], "rootb3");
    expectUpper(exception.chords[1], "sus2", 10);
    EXPECT_EQ(entry(2, "harmonic_minor_degree_2", 9).label, "sus4 +10");

    const ChordStackEntry& first = entry(1, "natural_minor_degree_1", 0);
    EXPECT_EQ(first.label, "min7");
    EXPECT_EQ(first.chords.at(0).chordId, "min7");
    EXPECT_TRUE(first.chords.at(0).spreadable);
    EXPECT_EQ(entry(1, "natural_minor_degree_6", 4).label, "min +4");
    expectUpper(entry(1, "natural_minor_degree_6", 4).chords[1], "min", 4);
    EXPECT_EQ(entry(3, "melodic_minor_degree_4", 7).label, "sus2 +2");
    expectBass(entry(3, "melodic_minor_degree_4", 7).chords[0], "root3");
    EXPECT_EQ(entry(3, "melodic_minor_degree_7", 9).label, "sus4 +8");
    EXPECT_EQ(entry(2, "harmonic_minor_degree_5", 0).label, "dom7b9");
}

TEST_F(CompiledDocuments, ThemeColoursAreExact) {
    const GroupStyle& major = styles->at("major");
    // A theme colour is written as red, green, blue and alpha, two hex digits each, so 80EAFFDF
    // becomes these four bytes. Fill and outline share the colour and differ in alpha.
    EXPECT_EQ(major.backgroundColor, sf::Color(0x80, 0xEA, 0xFF, 0xDF));
    EXPECT_EQ(major.outlineColor, sf::Color(0x80, 0xEA, 0xFF, 0xFF));
    EXPECT_EQ(major.highlightColor, major.outlineColor);
    EXPECT_EQ(major.fontColor, sf::Color::Black);
    EXPECT_EQ(major.fontSize, 12u);
    EXPECT_EQ(major.valueBoxFontSize, 14u);
    // With an alpha of 0 the value box has no visible background of its own.
    EXPECT_EQ(major.valueBoxBackgroundColor, sf::Color(0, 0, 0, 0));
    EXPECT_EQ(major.valueBoxFontColor, major.backgroundColor);
    EXPECT_EQ(styles->at("chromatic").fontColor, sf::Color::White);
    EXPECT_EQ(styles->at("major_stacks").backgroundColor, sf::Color(0xFF, 0x88, 0x44, 0xAF));
    EXPECT_EQ(styles->at("minor_stacks").outlineColor, sf::Color(0x80, 0xEA, 0xFF, 0xFF));
    EXPECT_EQ(styles->at("harmonic_minor_degree_4").backgroundColor, sf::Color(0xE8, 0x94, 0x80, 0xAF));
    EXPECT_EQ(styles->at("natural_minor_degree_7").outlineColor, sf::Color(0xA6, 0xA5, 0xC6, 0xFF));
    EXPECT_EQ(styles->at("melodic_minor_degree_3").valueBoxOutlineColor, sf::Color(0xF8, 0xE1, 0xF1, 0xAF));
}

// Every document is followed in memory by a byte that is not zero, so a
// loader that read up to a terminator instead of the length would fail.
TEST(EmbeddedDocuments, AreNotZeroTerminated) {
    const DocumentSet& docs = compiledInDocuments();
    // Gathers the library, the theme and all scales, so the byte after each document is checked.
    std::vector<DocumentText> all{docs.chordLibrary, docs.theme};
    all.insert(all.end(), docs.scales.begin(), docs.scales.end());
    for (const DocumentText& d : all) {
        ASSERT_GT(d.size, 0u);
        EXPECT_EQ(d.text[0], '{');
        // Reads one byte past the document's length on purpose. This relies on the embedded data
        // having a further byte there.
        EXPECT_NE(d.text[d.size], '\0');
    }
    EXPECT_EQ(std::string(docs.scales[3].text + docs.scales[3].size, 1), "!");
    EXPECT_NO_THROW(JsonConfigLoader().loadScaleName(docs.scales[3].text, docs.scales[3].size));
    EXPECT_EQ(JsonConfigLoader().loadScaleName(docs.scales[3].text, docs.scales[3].size), "Melodic Minor");
    // One byte more takes in the exclamation mark and makes the JSON invalid. The two calls above
    // succeed with the exact length, which shows that the loader stops where the size says.
    EXPECT_THROW(JsonConfigLoader().loadScaleName(docs.scales[3].text, docs.scales[3].size + 1),
                 nlohmann::json::parse_error);
}

}  // namespace
}  // namespace vl
