// The loading rules of the JSON loader, on small inline documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "config/JsonConfigLoader.h"

namespace vl {
namespace {

using Json = nlohmann::json;

// Runs `load` and returns the text of the error it raises ("" if none).
std::string errorOf(const std::function<void()>& load) {
    try {
        load();
    } catch (const std::exception& e) {
        // The text is copied into the returned string before the exception object goes away.
        // Catching std::exception covers both the JSON library's errors and those of the standard
        // number conversions.
        return e.what();
    }
    return "";
}

// Tests compare a part of the message, so the error number and other text the JSON library puts
// around it do not matter.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct LibraryCase {
    const char* name;
    const char* json;
    bool result;
    std::vector<std::string> ids;  // what the map holds afterwards
};

class ChordLibraryLoading : public ::testing::TestWithParam<LibraryCase> {};

// Checks both the returned flag and the contents of the map, because a load that returns false
// still leaves the entries read before the fault.
TEST_P(ChordLibraryLoading, StopsEarlyAndKeepsWhatLoaded) {
    const LibraryCase& c = GetParam();
    ChordLibrary library;
    // The loader takes a pointer and a length, so the text is held in a string that outlives the
    // call.
    const std::string text = c.json;
    EXPECT_EQ(JsonConfigLoader().loadChordLibrary(text.data(), text.size(), library), c.result);
    std::vector<std::string> ids;
    for (const auto& [id, def] : library) ids.push_back(id);
    // The map has no fixed iteration order, so the ids are sorted before comparing. The expected
    // lists must be sorted too.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.ids);
}

// Structural faults end the load with false rather than an exception, and nothing after the fault
// is read: with an empty interval list on b, a is kept and c is not reached. A missing id does not
// stop the load by itself; the entry is stored, and the second entry without an id then fails as a
// duplicate. A repeated id ends the load in the same way, so min is absent after the second maj.
INSTANTIATE_TEST_SUITE_P(
    Rules, ChordLibraryLoading,
    ::testing::Values(
        LibraryCase{"empty_array", R"({"chordLibrary": []})", true, {}},
        LibraryCase{"root_array", R"([{"chordLibrary": []}])", false, {}},
        LibraryCase{"no_member", R"({"chords": [{"id": "a", "intervals": [0]}]})", false, {}},
        LibraryCase{"member_not_array", R"({"chordLibrary": {"id": "a"}})", false, {}},
        LibraryCase{"element_not_object", R"({"chordLibrary": [{"id": "a", "intervals": [0]}, 5]})", false, {"a"}},
        LibraryCase{"missing_id_twice", R"({"chordLibrary": [{"intervals": [0]}, {"intervals": [1]}]})", false, {""}},
        LibraryCase{
            "empty_intervals",
            R"({"chordLibrary": [{"id": "a", "intervals": [0]}, {"id": "b", "intervals": []}, {"id": "c", "intervals": [0]}]})",
            false,
            {"a"}},
        LibraryCase{"intervals_missing", R"({"chordLibrary": [{"id": "a"}]})", false, {}},
        LibraryCase{"intervals_not_array", R"({"chordLibrary": [{"id": "a", "intervals": 4}]})", false, {}},
        LibraryCase{
            "duplicate_id",
            R"({"chordLibrary": [{"id": "maj", "intervals": [0, 4, 7]}, {"id": "maj", "intervals": [1]}, {"id": "min", "intervals": [0, 3, 7]}]})",
            false,
            {"maj"}},
        LibraryCase{"other_members_ignored",
                    R"({"x": 1, "chordLibrary": [{"id": "a", "intervals": [0], "extra": null}]})",
                    true,
                    {"a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChordLibraryLoading, DefaultsAndNumberConversions) {
    ChordLibrary library;
    // Fractions are cut towards zero, so 1.9 gives 1 and -2.5 gives -2. Booleans count as 1 and 0,
    // and 300 fits because intervals are stored in 32 bits.
    const Json doc = Json::parse(R"({"chordLibrary": [
        {"id": "a", "label": 3, "intervals": [1.9, -2.5, true, false, 300]},
        {"id": "b", "label": "Bee", "shortLabel": "B", "intervals": [0]}]})");
    ASSERT_TRUE(JsonConfigLoader().loadChordLibrary(doc, library));
    // A label of the wrong type and an absent one are treated alike: both get the default text
    // instead of an error.
    EXPECT_EQ(library.at("a").label, "Unknown");
    EXPECT_EQ(library.at("a").shortLabel, "Unknown");
    EXPECT_EQ(library.at("a").id, "a");
    EXPECT_EQ(library.at("a").intervals, (std::vector<std::int32_t>{1, -2, 1, 0, 300}));
    EXPECT_EQ(library.at("b").label, "Bee");
    EXPECT_EQ(library.at("b").shortLabel, "B");
}

TEST(ChordLibraryLoading, ExistingEntriesAreNeverReplaced) {
    ChordLibrary library{{"maj", ChordDefinition{"maj", "Mine", "M", {0, 1}}}};
    // The entry already in the map wins over the document, and the clash is reported as false.
    // Loading into a map that is not empty therefore fails at the first id it already has.
    EXPECT_FALSE(JsonConfigLoader().loadChordLibrary(
        Json::parse(R"({"chordLibrary": [{"id": "maj", "intervals": [0, 4, 7]}]})"), library));
    EXPECT_EQ(library.at("maj").label, "Mine");
}

TEST(ChordLibraryLoading, RaisesTheJsonLibrarysErrors) {
    ChordLibrary library;
    // A wrong type inside the intervals raises an exception, unlike an interval member that is
    // missing or not an array, which returns false.
    const std::string bad = R"({"chordLibrary": [{"id": "a", "intervals": [0]}, {"id": "b", "intervals": [0, "4"]}]})";
    const std::string error = errorOf([&] { JsonConfigLoader().loadChordLibrary(bad.data(), bad.size(), library); });
    EXPECT_TRUE(contains(error, "type must be number, but is string")) << error;
    // The entry before the faulty one is already in the map; the exception does not undo it.
    EXPECT_EQ(library.count("a"), 1u);
    // Comments and trailing commas are not standard JSON. Parsing refuses the whole text, even
    // though the chordLibrary array before the fault is complete.
    const std::string comment = "{\"chordLibrary\": [] /* no */}";
    EXPECT_THROW(JsonConfigLoader().loadChordLibrary(comment.data(), comment.size(), library), Json::parse_error);
    const std::string trailingComma = "{\"chordLibrary\": [],}";
    EXPECT_THROW(JsonConfigLoader().loadChordLibrary(trailingComma.data(), trailingComma.size(), library),
                 Json::parse_error);
}

// A scale document with one group of one entry with one chord whose
// members are given by `chord` (and the entry's extra members by `entryExtra`).
std::string scaleWith(const std::string& chord, const std::string& entryExtra = "") {
    // A non-empty `entryExtra` has to start with a comma, while `chord` must not end with one. The
    // group also carries a colour starting with a hash sign, which parseColor would refuse;
    // loading chord groups has to ignore that member.
    return R"({"name": "Test", "layout": {"intervals": []}, "chordGroups": [{"name": "g", "color": "#FF8844FF",
        "chordStack": [{"label": "L")" +
           entryExtra + R"(, "chords": [{)" + chord + "}]}]}]}";
}
// The interval of 7.9 is deliberate: the tests that use this chord expect it to be cut to 7.
const std::string kGoodChord =
    R"("chordId": "maj", "intervalFromRoot": 7.9, "octaveBias": -1, "invert": false, "spreadable": true)";

TEST(ScaleLoading, ReadsEveryChordMember) {
    std::vector<ChordGroup> groups;
    const std::string text = scaleWith(kGoodChord);
    ASSERT_TRUE(JsonConfigLoader().loadChordGroups(text.data(), text.size(), groups));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name, "g");
    const ChordStackEntry& e = groups[0].chordStack.at(0);
    EXPECT_EQ(e.label, "L");
    // The document gives no stack gap, so this is the default.
    EXPECT_EQ(e.stackGapOctaves, 1);
    const ChordReference& r = e.chords.at(0);
    EXPECT_EQ(r.chordId, "maj");
    EXPECT_EQ(r.intervalFromRoot, 7);
    EXPECT_EQ(r.octaveBias, -1);
    EXPECT_FALSE(r.invert);
    EXPECT_TRUE(r.spreadable);

    // The vector is not cleared by the loader. A caller that wants to replace its groups has to
    // pass an empty one.
    JsonConfigLoader().loadChordGroups(text.data(), text.size(), groups);
    EXPECT_EQ(groups.size(), 2u) << "loading appends";
}

struct NumberCase {
    const char* json;
    int intervalFromRoot;  // uint8: low eight bits
    int octaveBias;        // int8
};

class ScaleNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ScaleNumbers, TruncateThenKeepTheLowEightBits) {
    std::vector<ChordGroup> groups;
    // The fixed members end in a comma, so the two numbers of the case complete the object.
    const std::string chord = std::string(R"("chordId": "x", "invert": true, "spreadable": true, )") + GetParam().json;
    JsonConfigLoader().loadChordGroups(Json::parse(scaleWith(chord)), groups);
    const ChordReference& r = groups.at(0).chordStack.at(0).chords.at(0);
    EXPECT_EQ(r.intervalFromRoot, GetParam().intervalFromRoot);
    EXPECT_EQ(r.octaveBias, GetParam().octaveBias);
}

// The fraction is cut first, then the low eight bits are kept. 300 - 256 gives 44 in the unsigned
// field, and -1 becomes 255. In the signed field 200 becomes 200 - 256 = -56 and -129 becomes 127.
// 256.5 is cut to 256, whose low eight bits are 0. 1e300 fits no integer type, and a plain C++
// cast would leave the result undefined, so the expected 0 fixes it.
INSTANTIATE_TEST_SUITE_P(Conversions, ScaleNumbers,
                         ::testing::Values(NumberCase{R"("intervalFromRoot": 7.9, "octaveBias": -1.9)", 7, -1},
                                           NumberCase{R"("intervalFromRoot": 300, "octaveBias": 200)", 44, -56},
                                           NumberCase{R"("intervalFromRoot": -1, "octaveBias": -129)", 255, 127},
                                           NumberCase{R"("intervalFromRoot": 256.5, "octaveBias": 1e300)", 0, 0},
                                           NumberCase{R"("intervalFromRoot": true, "octaveBias": false)", 1, 0}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

struct ScaleErrorCase {
    const char* name;
    // A string object rather than a pointer, because most cases are put together at run time by
    // scaleWith.
    std::string json;
    const char* error;  // part of the raised text
};

class ScaleErrors : public ::testing::TestWithParam<ScaleErrorCase> {};

// Unlike the chord library, a scale document with a missing or mistyped member raises an exception
// instead of returning false.
TEST_P(ScaleErrors, RaiseTheJsonLibrarysTexts) {
    std::vector<ChordGroup> groups;
    const std::string& text = GetParam().json;
    const std::string error = errorOf([&] { JsonConfigLoader().loadChordGroups(text.data(), text.size(), groups); });
    EXPECT_TRUE(contains(error, GetParam().error)) << error;
}

// The conversions go one way: a boolean is accepted where a number is expected, but the number 1
// is refused for the boolean invert. A missing member is reported with its key, at the top level
// as well as inside a group or a chord.
INSTANTIATE_TEST_SUITE_P(
    Types, ScaleErrors,
    ::testing::Values(
        ScaleErrorCase{"gap_string", scaleWith(kGoodChord, R"(, "stackGapOctaves": "2")"),
                       "type must be number, but is string"},
        ScaleErrorCase{
            "invert_number",
            scaleWith(R"("chordId": "maj", "intervalFromRoot": 0, "octaveBias": 0, "invert": 1, "spreadable": true)"),
            "type must be boolean, but is number"},
        ScaleErrorCase{"missing_chord_id",
                       scaleWith(R"("intervalFromRoot": 0, "octaveBias": 0, "invert": true, "spreadable": true)"),
                       "key 'chordId' not found"},
        ScaleErrorCase{
            "id_not_string",
            scaleWith(R"("chordId": 5, "intervalFromRoot": 0, "octaveBias": 0, "invert": true, "spreadable": true)"),
            "type must be string, but is number"},
        ScaleErrorCase{"no_groups", R"({"name": "x"})", "key 'chordGroups' not found"},
        ScaleErrorCase{"group_without_name", R"({"chordGroups": [{"chordStack": []}]})", "key 'name' not found"}),
    [](const auto& info) { return std::string(info.param.name); });

// The gap may be absent, a boolean or a negative number. An absent gap gives 1, true converts to
// 1, and -2 is kept as it is.
TEST(ScaleLoading, StackGapDefaultsAndBooleans) {
    for (const auto& [extra, expected] : std::vector<std::pair<std::string, int>>{
             {"", 1}, {R"(, "stackGapOctaves": true)", 1}, {R"(, "stackGapOctaves": -2)", -2}}) {
        std::vector<ChordGroup> groups;
        JsonConfigLoader().loadChordGroups(Json::parse(scaleWith(kGoodChord, extra)), groups);
        EXPECT_EQ(groups.at(0).chordStack.at(0).stackGapOctaves, expected) << extra;
    }
}

TEST(ScaleLoading, WhatWasReadBeforeAnErrorStays) {
    std::vector<ChordGroup> groups;
    // The reading order can be seen here. The chord has no interval, yet the error is the type
    // error for invert, so invert is read before the missing interval is noticed. The octave bias
    // of 2 is already stored by then, and spreadable is not read: it keeps its default of true
    // although the document says false.
    const Json doc =
        Json::parse(scaleWith(R"("chordId": "maj", "octaveBias": 2, "invert": "yes", "spreadable": false)"));
    EXPECT_THROW(JsonConfigLoader().loadChordGroups(doc, groups), Json::type_error);
    // Group, entry and chord are already in the vector while their members are being read, so a
    // failed load leaves a partly filled chord. A caller that needs all or nothing should load
    // into a temporary vector.
    ASSERT_EQ(groups.size(), 1u);
    const ChordReference& r = groups[0].chordStack.at(0).chords.at(0);
    EXPECT_EQ(r.chordId, "maj");
    EXPECT_EQ(r.octaveBias, 2);
    EXPECT_TRUE(r.invert) << "fields after the failing one keep their defaults";
    EXPECT_TRUE(r.spreadable);

    std::vector<LayoutInterval> layout;
    // The first position is complete and the second lacks its last member. Positions are handled
    // differently from chords: the incomplete one leaves no trace in the vector.
    const Json layoutDoc = Json::parse(R"({"layout": {"intervals": [
        {"defaultLayer": 300, "intervalFromTonic": 0, "isIncluded": true},
        {"defaultLayer": 1, "intervalFromTonic": 1}]}})");
    const std::string error = errorOf([&] { JsonConfigLoader().loadLayout(layoutDoc, layout); });
    EXPECT_TRUE(contains(error, "key 'isIncluded' not found")) << error;
    ASSERT_EQ(layout.size(), 1u) << "an entry is appended only when complete";
    // The start group is also kept in eight bits: 300 - 256 = 44.
    EXPECT_EQ(layout[0].defaultLayer, 44);
    EXPECT_TRUE(layout[0].isIncluded);
}

TEST(ScaleLoading, NameIsRequired) {
    const std::string text = R"({"id": "x"})";
    const std::string error = errorOf([&] { JsonConfigLoader().loadScaleName(text.data(), text.size()); });
    EXPECT_TRUE(contains(error, "key 'name' not found")) << error;
    const std::string withTail = R"({"name": "Short"} trailing bytes that are not JSON)";
    // The first 17 bytes are exactly the object up to its closing brace. The bytes after it would
    // be a syntax error if the loader looked past the given length.
    EXPECT_EQ(JsonConfigLoader().loadScaleName(withTail.data(), 17), "Short");
}

struct ColourCase {
    const char* text;
    sf::Color colour;
    // When this is false the colour is not compared, and the text must raise an exception instead.
    bool valid;
};

class ColourParsing : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourParsing, ReadsAsTheStandardUnsignedConversion) {
    const ColourCase& c = GetParam();
    // Any exception type will do here; the exact types are checked in a separate test below.
    if (!c.valid) {
        EXPECT_ANY_THROW(JsonConfigLoader::parseColor(c.text));
        return;
    }
    EXPECT_EQ(JsonConfigLoader::parseColor(c.text), c.colour);
}

// The text is read as one hexadecimal number in either letter case. Leading spaces and a 0x prefix
// are accepted, and reading stops at the first character that is not a digit. The lowest 32 bits
// then give red, green, blue and alpha, so FF alone sets only alpha and gives opaque black, while
// 1280EAFFDF loses its leading 12. A hash sign is no hex digit, so nothing can be read, and
// eighteen digits overflow.
INSTANTIATE_TEST_SUITE_P(Colours, ColourParsing,
                         ::testing::Values(ColourCase{"80EAFFDF", sf::Color(0x80, 0xEA, 0xFF, 0xDF), true},
                                           ColourCase{"80eaffdf", sf::Color(0x80, 0xEA, 0xFF, 0xDF), true},
                                           ColourCase{"0x4D4D4DAF", sf::Color(0x4D, 0x4D, 0x4D, 0xAF), true},
                                           ColourCase{"0X4D4D4DAF", sf::Color(0x4D, 0x4D, 0x4D, 0xAF), true},
                                           ColourCase{"4D4D4DAF and more", sf::Color(0x4D, 0x4D, 0x4D, 0xAF), true},
                                           ColourCase{"  a3f5d2ff", sf::Color(0xA3, 0xF5, 0xD2, 0xFF), true},
                                           ColourCase{"FF", sf::Color(0, 0, 0, 0xFF), true},
                                           ColourCase{"1280EAFFDF", sf::Color(0x80, 0xEA, 0xFF, 0xDF), true},
                                           ColourCase{"#FF8844FF", {}, false}, ColourCase{"", {}, false},
                                           ColourCase{"FFFFFFFFFFFFFFFFFF", {}, false}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ColourParsing, ErrorTypesAreTheStandardOnes) {
    // No digits at all is an invalid argument, while too many digits are out of range. These are
    // not JSON exceptions, so a caller that catches only the JSON library's errors would miss
    // them.
    EXPECT_THROW(JsonConfigLoader::parseColor("#FF8844FF"), std::invalid_argument);
    EXPECT_THROW(JsonConfigLoader::parseColor("FFFFFFFFFFFFFFFFFF"), std::out_of_range);
}

// Builds a complete style in which one colour can be left out by name. The font size is pasted in
// as raw JSON, so a test can pass a quoted string to get a value of the wrong type.
std::string style(const std::string& skip = "", const std::string& fontSize = "12") {
    const char* colours[] = {
        "fontColor",         "backgroundColor",         "outlineColor",         "highlightColor",
        "valueBoxFontColor", "valueBoxBackgroundColor", "valueBoxOutlineColor", "valueBoxHighlightColor"};
    std::string s = R"({"fontSize": )" + fontSize + R"(, "valueBoxFontSize": 14)";
    for (const char* c : colours)
        if (skip != c) s += std::string(", \"") + c + "\": \"11223344\"";
    return s + "}";
}

TEST(GroupStyleLoading, LoadsEveryField) {
    GroupStyleMap styles;
    // The empty sizes object next to the groups must not disturb the style loading.
    const std::string text = R"({"sizes": {}, "chordGroups": {"b": )" + style() + R"(, "a": )" + style() + "}}";
    ASSERT_TRUE(JsonConfigLoader().loadGroupStyles(text.data(), text.size(), styles));
    ASSERT_EQ(styles.size(), 2u);
    const GroupStyle& a = styles.at("a");
    EXPECT_EQ(a.fontSize, 12u);
    EXPECT_EQ(a.valueBoxFontSize, 14u);
    // All eight colours have the same text. Four different bytes make a swapped channel visible,
    // and a field that was not read would keep another value.
    for (const sf::Color& c : {a.fontColor, a.backgroundColor, a.outlineColor, a.highlightColor, a.valueBoxFontColor,
                               a.valueBoxBackgroundColor, a.valueBoxOutlineColor, a.valueBoxHighlightColor})
        EXPECT_EQ(c, sf::Color(0x11, 0x22, 0x33, 0x44));
}

TEST(GroupStyleLoading, ErrorsKeepTheStylesBeforeThem) {
    struct Case {
        std::string badStyle;
        const char* error;
    };
    // The cases are a missing colour, a quoted font size, and a colour given as a number. In the
    // last one both sizes are valid, so the load gets as far as the colour.
    const Case cases[] = {
        {style("valueBoxHighlightColor"), "key 'valueBoxHighlightColor' not found"},
        {style("", "\"12\""), "type must be number, but is string"},
        {R"({"fontSize": 1, "valueBoxFontSize": 1, "fontColor": 5})", "type must be string, but is number"},
    };
    for (const Case& c : cases) {
        GroupStyleMap styles;
        // Members are visited in sorted order: "a" loads before "b" fails.
        const Json doc = Json::parse(R"({"chordGroups": {"b": )" + c.badStyle + R"(, "a": )" + style() + "}}");
        const std::string error = errorOf([&] { JsonConfigLoader().loadGroupStyles(doc, styles); });
        EXPECT_TRUE(contains(error, c.error)) << error;
        EXPECT_EQ(styles.count("a"), 1u);
        // A style enters the map only once it is complete. The failing one is absent, even though
        // some of its members had already been read.
        EXPECT_EQ(styles.count("b"), 0u);
    }
    GroupStyleMap styles;
    const std::string error = errorOf(
        [&] { JsonConfigLoader().loadGroupStyles(Json::parse(R"({"chordGroups": [)" + style() + "]}"), styles); });
    EXPECT_TRUE(contains(error, "cannot use key() for non-object iterators")) << error;
    // The other colours are missing as well, yet the conversion error comes first, so fontColor is
    // read before them. The standard exception passes through the loader unchanged.
    const Json hashColour =
        Json::parse(R"({"chordGroups": {"a": {"fontSize": 1, "valueBoxFontSize": 1, "fontColor": "#FF8844FF"}}})");
    EXPECT_THROW(JsonConfigLoader().loadGroupStyles(hashColour, styles), std::invalid_argument);
}

TEST(GroupStyleLoading, NamesAlreadyStyledAreSkipped) {
    GroupStyle mine;
    mine.fontSize = 99;
    GroupStyleMap styles{{"a", mine}};
    // An existing name keeps its style and raises no error. The first style loaded for a group is
    // therefore the one that counts.
    JsonConfigLoader().loadGroupStyles(Json::parse(R"({"chordGroups": {"a": )" + style() + "}}"), styles);
    EXPECT_EQ(styles.at("a").fontSize, 99u);
}

TEST(SizesLoading, OverwritesOnlyFromASizesMember) {
    BoxSizes sizes;
    // A document without sizes counts as success and leaves the values alone. That is what lets a
    // scale without sizes keep the current ones. The same holds for a root that is not an object.
    EXPECT_TRUE(JsonConfigLoader().loadSizes(Json::parse(R"({"name": "x"})"), sizes));
    EXPECT_TRUE(JsonConfigLoader().loadSizes(Json::parse("[1, 2]"), sizes));
    EXPECT_EQ(sizes.chordBoxWidth, 50.0f);
    EXPECT_EQ(sizes.noteBoxWidth, 100.0f);
    EXPECT_EQ(sizes.chordBoxCount, 10u);

    // Dimensions keep their fraction, as the height of 30.5 shows.
    const std::string text =
        R"({"sizes": {"ChordBox": {"width": 40, "height": 30.5}, "NoteBox": {"width": 90, "height": 45}, "ChordBoxCount": 12}})";
    EXPECT_TRUE(JsonConfigLoader().loadSizes(text.data(), text.size(), sizes));
    EXPECT_EQ(sizes.chordBoxWidth, 40.0f);
    EXPECT_EQ(sizes.chordBoxHeight, 30.5f);
    EXPECT_EQ(sizes.noteBoxWidth, 90.0f);
    EXPECT_EQ(sizes.noteBoxHeight, 45.0f);
    EXPECT_EQ(sizes.chordBoxCount, 12u);
}

TEST(SizesLoading, StoresTheCountBeforeReadingTheDimensions) {
    BoxSizes sizes;
    // The note box has no height, so the load fails halfway. The count is stored although it comes
    // last in the text.
    const Json doc = Json::parse(
        R"({"sizes": {"ChordBox": {"width": 1, "height": 2}, "NoteBox": {"width": 3}, "ChordBoxCount": 4}})");
    const std::string error = errorOf([&] { JsonConfigLoader().loadSizes(doc, sizes); });
    EXPECT_TRUE(contains(error, "key 'height' not found")) << error;
    EXPECT_EQ(sizes.chordBoxCount, 4u);
    // The chord box is complete in the document, yet its width keeps the default of 50: the widths
    // are not stored before the missing height raises the error. After a failure the count can
    // thus be new while the widths are old, so a caller should load into a copy and keep it only
    // on success.
    EXPECT_EQ(sizes.chordBoxWidth, 50.0f);
    EXPECT_EQ(sizes.noteBoxWidth, 100.0f);
}

}  // namespace
}  // namespace vl
