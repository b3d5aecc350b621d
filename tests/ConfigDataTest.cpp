// The configuration record: its initial load, the scale cycle, and
// documents that break what the editor relies on.
#include <gtest/gtest.h>

#include "config/ConfigData.h"
#include "config/ConfigError.h"
#include "config/JsonConfigLoader.h"
#include "controller/VSTStateContext.h"

namespace vl {
namespace {

TEST(ConfigData, DefaultsDescribeTheMajorScale) {
    ConfigData config;
    config.loadDefaults();
    EXPECT_EQ(config.chordLibrary.size(), 51u);
    EXPECT_EQ(config.layout.size(), 12u);
    EXPECT_EQ(config.chordGroups.size(), 6u);
    EXPECT_EQ(config.groupStyles.size(), 27u);
    EXPECT_EQ(config.sizes.chordBoxWidth, 50.0f);
    EXPECT_EQ(config.sizes.chordBoxHeight, 50.0f);
    EXPECT_EQ(config.sizes.noteBoxWidth, 100.0f);
    EXPECT_EQ(config.sizes.noteBoxHeight, 50.0f);
    EXPECT_EQ(config.sizes.chordBoxCount, 10u);
    EXPECT_EQ(config.scaleName, "Major");
    EXPECT_EQ(config.scaleIndex, 0);
    EXPECT_EQ(config.chordLibrary.max_load_factor(), 1.0f);
    EXPECT_EQ(config.groupStyles.max_load_factor(), 1.0f);
}

// The initial load leaves the cycle on Major at index 0, so the first switch reaches index 1 and
// the fourth wraps round to 0.
TEST(ConfigData, NextScaleCyclesThroughAllFour) {
    ConfigData config;
    config.loadDefaults();
    const struct {
        const char* name;
        std::size_t groups;
        int index;
    } cycle[] = {{"Natural Minor", 13, 1}, {"Harmonic Minor", 13, 2}, {"Melodic Minor", 13, 3}, {"Major", 6, 0}};
    for (const auto& step : cycle) {
        config.selectNextScale();
        EXPECT_EQ(config.scaleName, step.name);
        EXPECT_EQ(config.scaleIndex, step.index);
        EXPECT_EQ(config.chordGroups.size(), step.groups);
        EXPECT_EQ(config.layout.size(), 12u);
        // The library and the styles belong to all scales. Their sizes must stay the same after a
        // switch, while groups and layout are replaced rather than added to.
        EXPECT_EQ(config.chordLibrary.size(), 51u);
        EXPECT_EQ(config.groupStyles.size(), 27u);
    }
    // After the full cycle the layout must be Major's again, with group 0 on the tonic. One more
    // switch shows that the layout changes along with the chord groups.
    EXPECT_EQ(config.layout[0].defaultLayer, 0);
    config.selectNextScale();
    EXPECT_EQ(config.layout[0].defaultLayer, 6) << "natural minor's tonic starts on its degree group";
}

// Small documents that stand in for the compiled-in ones.
class SmallDocuments : public ::testing::Test {
protected:
    // Builds a scale with one layout position and one chord group of `boxes` identical entries.
    // `extra` is pasted in just before the closing brace of the document, so a non-empty value has
    // to begin with a comma.
    static std::string scale(const std::string& name, int defaultLayer, int boxes, const std::string& group = "g",
                             const std::string& extra = "") {
        std::string stack;
        for (int i = 0; i < boxes; ++i)
            stack +=
                std::string(i ? "," : "") +
                R"({"label": "b", "chords": [{"chordId": "c", "intervalFromRoot": 0, "octaveBias": 0, "invert": true, "spreadable": true}]})";
        return R"({"name": ")" + name + R"(", "layout": {"intervals": [{"defaultLayer": )" +
               std::to_string(defaultLayer) +
               R"(, "intervalFromTonic": 0, "isIncluded": true}]}, "chordGroups": [{"name": ")" + group +
               R"(", "chordStack": [)" + stack + "]}]" + extra + "}";
    }

    // The returned set holds pointers and lengths into the strings of this fixture. Copying the
    // texts into the member keeps them alive after the caller's temporaries are gone; a second
    // call replaces them, so a set from an earlier call must not be used after it. At least
    // kScaleDocumentCount texts are needed.
    DocumentSet documents(const std::vector<std::string>& scaleTexts) {
        texts = scaleTexts;
        DocumentSet set;
        set.chordLibrary = {library.data(), library.size()};
        set.theme = {theme.data(), theme.size()};
        for (std::size_t i = 0; i < kScaleDocumentCount; ++i) set.scales[i] = {texts[i].data(), texts[i].size()};
        return set;
    }

    std::string library = R"({"chordLibrary": [{"id": "c", "intervals": [0, 4, 7]}]})";
    // Only the group named g has a style here, so a scale that uses another group name fails
    // validation.
    std::string theme = R"({"chordGroups": {"g": {"fontSize": 1, "fontColor": "FF", "backgroundColor": "FF",
        "outlineColor": "FF", "highlightColor": "FF", "valueBoxFontSize": 1, "valueBoxFontColor": "FF",
        "valueBoxBackgroundColor": "FF", "valueBoxOutlineColor": "FF", "valueBoxHighlightColor": "FF"}}})";
    std::vector<std::string> texts;
};

TEST_F(SmallDocuments, BrokenScalesAreRejectedWithTheEntryNamed) {
    struct Case {
        std::string scale;
        const char* message;
    };
    // Each case breaks one rule and keeps the others: a start group of 1 when 0 is the sole valid
    // index, 9 boxes where the default sizes ask for 10, and a group name the theme lacks.
    const Case cases[] = {
        {scale("Bad", 1, 10), "layout entry 0 starts on chord group 1, but the document has 1 chord groups"},
        {scale("Bad", 0, 9), "chord group 0 \"g\" has 9 chord boxes, 10 are needed"},
        {scale("Bad", 0, 10, "unstyled"), "chord group 0 \"unstyled\" has no style in the theme"},
    };
    for (const Case& c : cases) {
        const DocumentSet set = documents({c.scale, c.scale, c.scale, c.scale});
        // Construction stands outside the try block: the documents are expected to be refused by
        // loadDefaults, not by the constructor.
        ConfigData config(set);
        try {
            config.loadDefaults();
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const ConfigError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The message has to name the scale as well as the entry, so that the faulty document
            // can be found.
            EXPECT_NE(std::string(e.what()).find("\"Bad\""), std::string::npos) << e.what();
        }
        // The state context loads the same documents while it is being built, so its constructor
        // passes the error on.
        EXPECT_THROW(VSTStateContext context(set), ConfigError);
    }
}

TEST_F(SmallDocuments, AScaleSwitchThatFailsKeepsThePreviousScale) {
    const std::string good = scale("One", 0, 10);
    const std::string shortStack = scale("Two", 0, 3);
    const std::string malformed = R"({"name": "Three", "layout": {"intervals": [}})";
    const std::string sized = scale(
        "Four", 0, 12, "g",
        R"(, "sizes": {"ChordBox": {"width": 1, "height": 2}, "NoteBox": {"width": 3, "height": 4}, "ChordBoxCount": 12})");
    // The order matters: the first document loads, the second parses but has 3 boxes instead of
    // 10, and the third is not valid JSON.
    const DocumentSet set = documents({good, shortStack, malformed, sized});
    ConfigData config(set);
    config.loadDefaults();
    ASSERT_EQ(config.scaleName, "One");

    // The short stack is found after the document has been parsed, so the new data must be checked
    // before any of it replaces the current scale.
    EXPECT_THROW(config.selectNextScale(), ConfigError);
    EXPECT_EQ(config.scaleName, "One");
    EXPECT_EQ(config.scaleIndex, 0);
    EXPECT_EQ(config.chordGroups.size(), 1u);
    EXPECT_EQ(config.chordGroups[0].chordStack.size(), 10u);
    EXPECT_EQ(config.layout.size(), 1u);

    // The same failing switch again: still nothing changes, nothing piles up.
    EXPECT_THROW(config.selectNextScale(), ConfigError);
    EXPECT_EQ(config.chordGroups.size(), 1u);
    EXPECT_EQ(config.scaleIndex, 0);
}

TEST_F(SmallDocuments, SizesFromAScaleStayUntilAnotherScaleHasSizes) {
    // Twelve boxes satisfy both the default count of 10 and the count of 12 that the sized scale
    // brings in. With only 10 boxes, the later return to this scale would be refused, because the
    // larger count is still in force.
    const std::string plain = scale("Plain", 0, 12);
    const std::string sized = scale(
        "Sized", 0, 12, "g",
        R"(, "sizes": {"ChordBox": {"width": 1, "height": 2}, "NoteBox": {"width": 3, "height": 4}, "ChordBoxCount": 12})");
    const std::string malformed = R"({"name": )";
    const DocumentSet set = documents({plain, sized, plain, malformed});
    ConfigData config(set);
    config.loadDefaults();
    config.selectNextScale();
    EXPECT_EQ(config.sizes.chordBoxCount, 12u);
    EXPECT_EQ(config.sizes.noteBoxHeight, 4.0f);
    config.selectNextScale();
    EXPECT_EQ(config.scaleName, "Plain");
    EXPECT_EQ(config.sizes.chordBoxWidth, 1.0f) << "a scale without sizes keeps the current ones";
    // A parse error reaches the caller as the JSON library's own type. Index and name stay on the
    // third document, at index 2.
    EXPECT_THROW(config.selectNextScale(), nlohmann::json::parse_error);
    EXPECT_EQ(config.scaleIndex, 2);
    EXPECT_EQ(config.scaleName, "Plain");
}

// The choices hold twelve blocks, and a block names its chord group in one byte.
TEST(ScaleLimits, MorePositionsThanBlocksOrGroupsThanOneByteNamesAreRefused) {
    // Ten empty entries match the default box count, so the box rule passes and the limits under
    // test decide the result.
    const ChordGroup group{"g", std::vector<ChordStackEntry>(10)};
    const GroupStyleMap styles{{"g", GroupStyle{}}};
    // One byte can hold the indices 0 to 255, so 256 groups is the largest count that is accepted.
    const std::vector<ChordGroup> most(256, group);
    std::vector<LayoutInterval> layout(12);
    EXPECT_NO_THROW(validateScale("Big", layout, most, BoxSizes{}, styles));

    // A thirteenth layout position goes past the twelve blocks, although every group is still
    // valid.
    layout.emplace_back();
    EXPECT_THROW(validateScale("Big", layout, most, BoxSizes{}, styles), ConfigError);
    // Back to twelve positions, so that the extra chord group is the one remaining reason for a
    // refusal.
    layout.pop_back();
    std::vector<ChordGroup> tooMany = most;
    tooMany.push_back(group);
    try {
        validateScale("Big", layout, tooMany, BoxSizes{}, styles);
        ADD_FAILURE() << "257 chord groups accepted";
    } catch (const ConfigError& e) {
        EXPECT_NE(std::string(e.what()).find("257 chord groups, at most 256"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace vl
