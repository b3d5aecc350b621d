/*
 * Turns JSON text into the configuration's records. Most text overloads only parse and pass the
 * value on to the overload that takes a parsed document, so a caller reading several parts of one
 * document can parse it once. The chord library reports a badly shaped document by returning
 * false, whereas the other loaders let the JSON library's exceptions through and may leave their
 * output partly filled. Integer fields go through toInteger, which narrows without a range check,
 * and colours through parseColor.
 */
#include "JsonConfigLoader.h"

#include <cmath>
#include <type_traits>

namespace vl {
namespace {

using Json = nlohmann::json;

// A JSON number as an integer of type T: a fraction is truncated toward
// zero, then the low bits are kept; a boolean counts as 0 or 1. Any other
// type raises the library's "type must be number" error.
template <typename T>
T toInteger(const Json& value) {
    static_assert(std::is_integral_v<T>);
    if (value.is_boolean()) return static_cast<T>(value.get<bool>() ? 1 : 0);
    // Unsigned comes first because is_number_integer() is also true for unsigned values, and those
    // from 2^63 up do not fit the signed read below. Narrowing keeps the low bits: 300 read as
    // uint8_t gives 44, and 200 read as int8_t gives -56.
    if (value.is_number_unsigned()) return static_cast<T>(value.get<std::uint64_t>());
    if (value.is_number_integer()) return static_cast<T>(value.get<std::int64_t>());
    if (value.is_number_float()) {
        const double truncated = std::trunc(value.get<double>());
        // Converting an infinity or NaN to an integer is undefined in C++, so both become 0 here.
        if (!std::isfinite(truncated)) return 0;
        constexpr double kTwoTo63 = 9223372036854775808.0;
        // The lower bound is inclusive and the upper one is not, because int64_t holds -2^63 but
        // not 2^63. For example, -2.7 is truncated to -2, which as uint8_t becomes 254.
        if (truncated >= -kTwoTo63 && truncated < kTwoTo63) return static_cast<T>(static_cast<std::int64_t>(truncated));
        // Beyond 64 bits: the low bits of the exact value, a multiple of 2^k.
        constexpr double kTwoTo64 = 2.0 * kTwoTo63;
        // fmod is exact and keeps the sign of its first argument, so a negative remainder has 2^64
        // added to reach the same low bits as two's complement. For example, -2^64 - 4096 leaves
        // -4096, which becomes 2^64 - 4096.
        double wrapped = std::fmod(truncated, kTwoTo64);
        if (wrapped < 0) wrapped += kTwoTo64;
        if (wrapped >= kTwoTo64) wrapped = 0;
        return static_cast<T>(static_cast<std::uint64_t>(wrapped));
    }
    return value.get<T>();  // raises the type error with the library's text
}

// A string member, or `fallback` when it is missing or not a string.
std::string stringOr(const Json& object, const char* key, const char* fallback) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

}  // namespace

Json JsonConfigLoader::parse(const char* text, std::size_t length) {
    // A null text becomes an empty range whatever the length says, and empty input raises a parse
    // error like any other malformed document.
    const char* begin = text != nullptr ? text : "";
    const char* end = text != nullptr ? text + length : begin;
    return Json::parse(begin, end, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
}

sf::Color JsonConfigLoader::parseColor(const std::string& text) {
    // Red is the highest byte, so "FF8000FF" gives red 255, green 128, blue 0 and alpha 255. All
    // eight digits matter: "FF0000" is read as 00FF0000, which is green with alpha 0. A number too
    // large for unsigned long raises std::out_of_range, and the width of that type depends on the
    // platform.
    const unsigned long value = std::stoul(text, nullptr, 16);
    return sf::Color(static_cast<sf::Uint32>(value & 0xFFFFFFFFul));
}

std::string JsonConfigLoader::loadScaleName(const char* text, std::size_t length) {
    return parse(text, length).at("name").get<std::string>();
}

bool JsonConfigLoader::loadChordLibrary(const char* text, std::size_t length, ChordLibrary& library) {
    return loadChordLibrary(parse(text, length), library);
}

// The definition is built locally and added only when complete, so the entry that stops the load
// is not added itself. A missing label falls back to a default, but a missing or empty interval
// list stops the load.
bool JsonConfigLoader::loadChordLibrary(const Json& document, ChordLibrary& library) {
    if (!document.is_object()) return false;
    const auto entries = document.find("chordLibrary");
    if (entries == document.end() || !entries->is_array()) return false;
    for (const Json& entry : *entries) {
        if (!entry.is_object()) return false;
        ChordDefinition definition;
        definition.id = stringOr(entry, "id", "");
        definition.label = stringOr(entry, "label", "Unknown");
        definition.shortLabel = stringOr(entry, "shortLabel", "Unknown");
        const auto intervals = entry.find("intervals");
        if (intervals == entry.end() || !intervals->is_array()) return false;
        // An interval that is not a number or boolean raises the type error instead of returning
        // false, so callers must expect both outcomes.
        for (const Json& interval : *intervals) definition.intervals.push_back(toInteger<std::int32_t>(interval));
        if (definition.intervals.empty()) return false;
        // The key is copied out first because the definition, including its id, is moved from in
        // the call below.
        std::string key = definition.id;
        // emplace refuses a key that is already present, so a repeated id keeps the first
        // definition and ends the load there.
        if (!library.emplace(std::move(key), std::move(definition)).second) return false;
    }
    return true;
}

bool JsonConfigLoader::loadChordGroups(const char* text, std::size_t length, std::vector<ChordGroup>& groups) {
    return loadChordGroups(parse(text, length), groups);
}

// Each record is appended first and filled afterwards, so what was read
// before an error stays in place.
bool JsonConfigLoader::loadChordGroups(const Json& document, std::vector<ChordGroup>& groups) {
    for (const Json& groupJson : document.at("chordGroups")) {
        // The reference stays valid because nothing else is appended to this vector until the
        // group is filled. The same holds for the entry and chord references in the inner loops.
        ChordGroup& group = groups.emplace_back();
        group.name = groupJson.at("name").get<std::string>();
        for (const Json& entryJson : groupJson.at("chordStack")) {
            ChordStackEntry& entry = group.chordStack.emplace_back();
            entry.label = entryJson.at("label").get<std::string>();
            // The gap is optional and keeps the entry's default when absent. The contains() test
            // is required, since operator[] on a const object has undefined behaviour for a
            // missing key.
            if (entryJson.is_object() && entryJson.contains("stackGapOctaves"))
                entry.stackGapOctaves = toInteger<std::int8_t>(entryJson["stackGapOctaves"]);
            for (const Json& chordJson : entryJson.at("chords")) {
                ChordReference& chord = entry.chords.emplace_back();
                chord.chordId = chordJson.at("chordId").get<std::string>();
                chord.octaveBias = toInteger<std::int8_t>(chordJson.at("octaveBias"));
                chord.invert = chordJson.at("invert").get<bool>();
                chord.intervalFromRoot = toInteger<std::uint8_t>(chordJson.at("intervalFromRoot"));
                chord.spreadable = chordJson.at("spreadable").get<bool>();
            }
        }
    }
    return true;
}

bool JsonConfigLoader::loadLayout(const char* text, std::size_t length, std::vector<LayoutInterval>& layout) {
    return loadLayout(parse(text, length), layout);
}

bool JsonConfigLoader::loadLayout(const Json& document, std::vector<LayoutInterval>& layout) {
    for (const Json& entryJson : document.at("layout").at("intervals")) {
        // Filled as a local and appended last, so an error in one entry leaves the earlier entries
        // but no half-read one, unlike the chord groups above.
        LayoutInterval entry;
        entry.defaultLayer = toInteger<std::uint8_t>(entryJson.at("defaultLayer"));
        entry.intervalFromTonic = toInteger<std::int8_t>(entryJson.at("intervalFromTonic"));
        entry.isIncluded = entryJson.at("isIncluded").get<bool>();
        layout.push_back(entry);
    }
    return true;
}

bool JsonConfigLoader::loadSizes(const char* text, std::size_t length, BoxSizes& sizes) {
    return loadSizes(parse(text, length), sizes);
}

bool JsonConfigLoader::loadSizes(const Json& document, BoxSizes& sizes) {
    // Having no sizes counts as success, which lets the caller's existing values serve as
    // defaults.
    if (!document.is_object() || !document.contains("sizes")) return true;
    const Json& s = document["sizes"];
    // The count is stored first; the four dimensions only once all are read.
    sizes.chordBoxCount = toInteger<std::uint32_t>(s.at("ChordBoxCount"));
    const float chordWidth = s.at("ChordBox").at("width").get<float>();
    const float chordHeight = s.at("ChordBox").at("height").get<float>();
    const float noteWidth = s.at("NoteBox").at("width").get<float>();
    const float noteHeight = s.at("NoteBox").at("height").get<float>();
    sizes.chordBoxWidth = chordWidth;
    sizes.chordBoxHeight = chordHeight;
    sizes.noteBoxWidth = noteWidth;
    sizes.noteBoxHeight = noteHeight;
    return true;
}

bool JsonConfigLoader::loadGroupStyles(const char* text, std::size_t length, GroupStyleMap& styles) {
    return loadGroupStyles(parse(text, length), styles);
}

bool JsonConfigLoader::loadGroupStyles(const Json& document, GroupStyleMap& styles) {
    const Json& groups = document.at("chordGroups");
    // key() raises the library's invalid-iterator error when this is no object.
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        const std::string& name = it.key();
        // A style already in the map wins, and its document entry is skipped unread, so errors
        // inside that entry are not raised.
        if (styles.count(name) != 0) continue;
        const Json& s = it.value();
        GroupStyle style;
        style.fontSize = toInteger<std::uint32_t>(s.at("fontSize"));
        style.fontColor = parseColor(s.at("fontColor").get<std::string>());
        style.backgroundColor = parseColor(s.at("backgroundColor").get<std::string>());
        style.outlineColor = parseColor(s.at("outlineColor").get<std::string>());
        style.highlightColor = parseColor(s.at("highlightColor").get<std::string>());
        style.valueBoxFontSize = toInteger<std::uint32_t>(s.at("valueBoxFontSize"));
        style.valueBoxFontColor = parseColor(s.at("valueBoxFontColor").get<std::string>());
        style.valueBoxBackgroundColor = parseColor(s.at("valueBoxBackgroundColor").get<std::string>());
        style.valueBoxOutlineColor = parseColor(s.at("valueBoxOutlineColor").get<std::string>());
        style.valueBoxHighlightColor = parseColor(s.at("valueBoxHighlightColor").get<std::string>());
        // Reached only after every field has been read, so a failing entry adds no partial style
        // while earlier ones remain.
        styles.emplace(name, style);
    }
    return true;
}

}  // namespace vl
