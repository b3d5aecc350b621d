/*
 * Turns a ChoiceState into a stream of header and JSON text, and back. Encoding appends the fields
 * to one string through Writer, then copies that string behind the header. Decoding checks the
 * header first, parses the JSON, and lets the nested readers fill a fresh ChoiceState. A reader
 * throws a Refusal at the first bad field; decodeOrRaise turns it into a StateCheck, and
 * decodeState stops any other exception. The scale is read before the blocks because its shape
 * sets their ranges.
 */
#include "StateCodec.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

namespace vl {
namespace {

using Json = nlohmann::json;

// A refusal on its way out of the nested readers; caught in decodeState.
struct Refusal {
    StateCheck::Kind kind;
    std::string reason;
};

// The result refers into the parsed tree, so the root must outlive it. Keys that are not asked for
// go unnoticed: an extra field in a stream is ignored.
const Json& field(const Json& object, const char* key) {
    // The lookup goes through find because the library's operator[] on a const object requires the
    // key to exist.
    const auto it = object.find(key);
    if (it == object.end()) throw Refusal{StateCheck::kMalformed, std::string("\"") + key + "\" is missing"};
    return *it;
}

// Hands its argument back, so the check can wrap a field lookup in one expression; `what` becomes
// the start of the refusal's reason.
const Json& array(const Json& value, const std::string& what) {
    if (!value.is_array()) throw Refusal{StateCheck::kMalformed, what + " is not a list"};
    return value;
}

const Json& object(const Json& value, const std::string& what) {
    if (!value.is_object()) throw Refusal{StateCheck::kMalformed, what + " is not an object"};
    return value;
}

// Both bounds are inclusive. A number written with a fraction or exponent, such as 3.0, is a
// floating-point value to the library and is refused as malformed even though it is whole.
std::int64_t integer(const Json& value, const std::string& what, std::int64_t low, std::int64_t high) {
    if (!value.is_number_integer()) throw Refusal{StateCheck::kMalformed, what + " is not a whole number"};
    std::int64_t x = 0;
    // The library keeps non-negative integers as unsigned 64-bit. One above the signed maximum is
    // clamped, not cast: 18446744073709551615 would turn into -1 and could pass a range that
    // allows negatives.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        x = u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                ? std::numeric_limits<std::int64_t>::max()
                : static_cast<std::int64_t>(u);
    } else {
        x = value.get<std::int64_t>();
    }
    // Checked at 64 bits, before a caller narrows the value: 256 is seen as 256 here, not as the 0
    // it would be in a uint8_t.
    if (x < low || x > high)
        throw Refusal{StateCheck::kOutOfRange, what + " is " + std::to_string(x) + ", outside " + std::to_string(low) +
                                                   ".." + std::to_string(high)};
    return x;
}

// The cast loses nothing as long as low..high fits in T, so whoever widens a field's range must
// check its type as well.
template <typename T>
T integerField(const Json& object, const char* key, std::int64_t low, std::int64_t high) {
    return static_cast<T>(integer(field(object, key), std::string("\"") + key + "\"", low, high));
}

float number(const Json& object, const char* key, double low, double high) {
    const Json& value = field(object, key);
    const std::string what = std::string("\"") + key + "\"";
    // Whole numbers are accepted too, and must be: Writer gives a float of 1.0 the text "1", which
    // parses as an integer.
    if (!value.is_number()) throw Refusal{StateCheck::kMalformed, what + " is not a number"};
    const double x = value.get<double>();
    // Also refuses NaN and the infinities; checked as a double, so the
    // conversion to float below is always defined.
    if (!(x >= low && x <= high))
        throw Refusal{StateCheck::kOutOfRange, what + " is " + std::to_string(x) + ", outside " + std::to_string(low) +
                                                   ".." + std::to_string(high)};
    return static_cast<float>(x);
}

BlockChoice readBlock(const Json& value, std::size_t k, const ScaleShape& scale) {
    const Json& block = object(value, "block " + std::to_string(k));
    BlockChoice choice;
    // The count is widened to signed 64 bits before 1 is taken off. With 7 groups the range is
    // 0..6; with none it is 0..-1, which refuses every value instead of wrapping to a huge upper
    // bound.
    choice.group = integerField<std::uint8_t>(block, "group", 0, std::int64_t{scale.groupCount} - 1);
    choice.inversion = integerField<std::uint8_t>(block, "inversion", 0, kInversionCount - 1);
    choice.chordBox = integerField<std::uint8_t>(block, "chordBox", 0, std::int64_t{scale.chordBoxCount} - 1);
    return choice;
}

// Each saved chord's length came with version 4; a chord of an earlier
// stream lasts the length a newly saved one has.
SavedChord readSavedChord(const Json& value, std::size_t i, std::uint32_t version) {
    const std::string what = "saved chord " + std::to_string(i);
    const Json& chord = object(value, what);
    SavedChord saved;
    const Json& label = field(chord, "label");
    if (!label.is_string()) throw Refusal{StateCheck::kMalformed, what + ": the label is not text"};
    saved.label = label.get<std::string>();
    // The limit counts UTF-8 bytes, not characters, so a label with accented letters reaches it
    // with fewer characters.
    if (saved.label.size() > kMaxSavedChordLabel)
        throw Refusal{StateCheck::kOutOfRange,
                      what + ": the label is longer than " + std::to_string(kMaxSavedChordLabel) + " bytes"};
    const Json& notes = array(field(chord, "notes"), what + ": \"notes\"");
    // Comes before the loop, so an overlong list is refused before a single note is copied.
    if (notes.size() > kMaxSavedChordNotes)
        throw Refusal{StateCheck::kOutOfRange, what + " has " + std::to_string(notes.size()) + " notes, at most " +
                                                   std::to_string(kMaxSavedChordNotes) + " are kept"};
    for (const Json& n : notes) {
        const Json& note = object(n, what + ": a note");
        MidiNote m;
        m.channel = integerField<std::uint8_t>(note, "channel", 0, 15);
        m.pitch = integerField<std::uint8_t>(note, "pitch", 0, 127);
        m.velocity = integerField<std::uint8_t>(note, "velocity", 0, 127);
        saved.notes.push_back(m);
    }
    // In an older stream a "beats" field is not even looked at, and the member's initial value of
    // 4 stays.
    if (version >= 4) saved.beats = integerField<std::uint8_t>(chord, "beats", kMinChordBeats, kMaxChordBeats);
    return saved;
}

// The strum and the humanizing spread came with version 3: required from
// it on, checked like every field (times in whole steps of 5 ms within
// range); a stream of an earlier version plays with neither.
void readPlayChoices(const Json& root, std::uint32_t version, ChoiceState& s) {
    if (version < 3) return;
    const Json& strum = object(field(root, "strum"), "\"strum\"");
    s.strumMs = integerField<std::uint8_t>(strum, "ms", 0, kMaxStrumMs);
    s.strumDirection = integerField<std::uint8_t>(strum, "direction", 0, kStrumDirectionCount - 1);
    s.humanizeMs = integerField<std::uint8_t>(root, "humanizeMs", 0, kMaxHumanizeMs);
    // Each time must be a multiple of the step: 35 passes, 37 leaves a remainder of 2 and is
    // refused. settingsOf counts on this, since SettingValues::set would not store a time between
    // two steps.
    if (s.strumMs % kPlayStepMs != 0 || s.humanizeMs % kPlayStepMs != 0)
        throw Refusal{StateCheck::kOutOfRange, "the strum and humanize times go in steps of 5 ms"};
}

// Every field of `version` (each version's fields read only from its streams on).
ChoiceState readChoices(const Json& root, std::uint32_t version, const std::vector<ScaleShape>& shapes) {
    // Valid JSON may also be a bare number or a list; the call is made only for the refusal it
    // throws then.
    object(root, "the state");
    ChoiceState s;
    // Without this, the range below would be 0..-1: still a refusal, but one that blames the
    // stream's scale.
    if (shapes.empty()) throw Refusal{StateCheck::kOutOfRange, "no scale is known"};
    s.scale = integerField<std::uint8_t>(root, "scale", 0, static_cast<std::int64_t>(shapes.size()) - 1);
    // The index was just checked against shapes.size(), so the access is in bounds. The block
    // ranges below come from this shape, which means blocks that fit one scale can be refused
    // under another.
    const ScaleShape& scale = shapes[s.scale];

    const Json& blocks = array(field(root, "blocks"), "\"blocks\"");
    // The count must match exactly, because the loop below reads entries 0..kDegreeCount - 1
    // without checking the list's length again.
    if (blocks.size() != kDegreeCount)
        throw Refusal{StateCheck::kOutOfRange, "\"blocks\" has " + std::to_string(blocks.size()) + " entries, not " +
                                                   std::to_string(kDegreeCount)};
    for (std::size_t k = 0; k < kDegreeCount; ++k) s.blocks[k] = readBlock(blocks[k], k, scale);

    s.order = integerField<std::uint8_t>(root, "order", 0, kDegreeCount - 1);
    s.transpose = integerField<std::int8_t>(root, "transpose", 0, kTransposeCount - 1);
    s.octave = integerField<std::int8_t>(root, "octave", kMinOctave, kMaxOctave);
    s.voicing = integerField<std::uint8_t>(root, "voicing", 0, kVoicingModeCount - 1);
    const Json& velocity = object(field(root, "velocity"), "\"velocity\"");
    s.velocityMin = integerField<std::uint8_t>(velocity, "min", 0, kMaxVelocity);
    // The minimum just read is the lower bound here, so it has to be read first. With a minimum of
    // 40, a maximum of 40 is accepted and 39 is refused.
    s.velocityMax = integerField<std::uint8_t>(velocity, "max", s.velocityMin, kMaxVelocity);
    s.layoutMode = integerField<std::uint8_t>(root, "layoutMode", 0, kLayoutModeCount - 1);
    const Json& hidden = field(root, "statusHidden");
    if (!hidden.is_boolean()) throw Refusal{StateCheck::kMalformed, "\"statusHidden\" is not true or false"};
    s.statusHidden = hidden.get<bool>();
    s.keyboardMode = integerField<std::uint8_t>(root, "keyboardMode", 0, kKeyboardModeCount - 1);
    readPlayChoices(root, version, s);

    const Json& saved = array(field(root, "savedChords"), "\"savedChords\"");
    if (saved.size() > kMaxSavedChords)
        throw Refusal{StateCheck::kOutOfRange, std::to_string(saved.size()) + " saved chords, at most " +
                                                   std::to_string(kMaxSavedChords) + " are kept"};
    // Reserving after the count check keeps a stream from asking for more than kMaxSavedChords
    // entries.
    s.savedChords.reserve(saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) s.savedChords.push_back(readSavedChord(saved[i], i, version));
    if (version >= 4) {
        const Json& follow = field(root, "follow");
        if (!follow.is_boolean()) throw Refusal{StateCheck::kMalformed, "\"follow\" is not true or false"};
        s.follow = follow.get<bool>();
    }

    const Json& camera = object(field(root, "camera"), "\"camera\"");
    s.camera.x = number(camera, "x", -kMaxPan, kMaxPan);
    s.camera.y = number(camera, "y", -kMaxPan, kMaxPan);
    s.camera.zoom = number(camera, "zoom", kMinZoom, kMaxZoom);
    // From version 2 on, a missing "fitted" is a refusal, not a default; only version 1 has it
    // worked out from the position and zoom read above.
    if (version >= 2) {
        const Json& fitted = field(camera, "fitted");
        if (!fitted.is_boolean()) throw Refusal{StateCheck::kMalformed, "\"fitted\" is not true or false"};
        s.camera.fitted = fitted.get<bool>();
    } else {
        // Version 1 says nothing of the fit: a camera still where a new one
        // starts was never moved, and follows the fit.
        s.camera.fitted = s.camera.x == 0.0f && s.camera.y == 0.0f && s.camera.zoom == 1.0f;
    }
    return s;
}

// Needs four readable bytes. It starts at the last one and shifts, so the result does not depend
// on the machine's byte order: 04 00 00 00 gives 4.
std::uint32_t readVersion(const std::uint8_t* bytes) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[i];
    return v;
}

}  // namespace

namespace {

// The JSON text is written directly: faster than building the library's
// tree, and the same choices always give the same bytes (fields in a fixed
// order, numbers in their shortest form that reads back exactly).
class Writer {
public:
    // Keeps a reference, so the string must outlive the writer. Calls chain by returning *this;
    // commas and brackets are left to the caller, and nothing checks that they balance.
    explicit Writer(std::string& out) : out(out) {}

    Writer& raw(std::string_view text) {
        out += text;
        return *this;
    }
    // The name is not escaped, so it must be plain text without quotes, backslashes or control
    // characters.
    Writer& key(std::string_view name) {
        out += '"';
        out += name;
        out += "\":";
        return *this;
    }
    Writer& integer(std::int64_t value) {
        // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out
        // of room and its error code is not looked at.
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        out.append(buffer, end);
        return *this;
    }
    Writer& number(float value) {
        char buffer[40];
        // Widened to double because the reader parses a double and narrows it: 0.1f is written as
        // 0.10000000149011612 and comes back as the same float. The value must be finite, as JSON
        // has no form for the others.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value)).ptr;
        out.append(buffer, end);
        return *this;
    }
    Writer& boolean(bool value) { return raw(value ? "true" : "false"); }
    // Labels are UTF-8 (the model keeps them so); quotes, backslashes and
    // control characters are escaped.
    Writer& text(std::string_view value) {
        out += '"';
        for (const char c : value) {
            // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and
            // would pass for control characters; as unsigned they are 0x80 or more and are copied
            // unchanged.
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (u < 0x20) {
                constexpr char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out += kHex[u >> 4];
                out += kHex[u & 15];
            } else {
                out += c;
            }
        }
        out += '"';
        return *this;
    }

private:
    std::string& out;
};

void writeBlocks(Writer& w, const ChoiceState& s) {
    w.key("blocks").raw("[");
    for (std::size_t k = 0; k < s.blocks.size(); ++k) {
        const BlockChoice& b = s.blocks[k];
        // The comma goes in front of every entry but the first, so the list never ends in one,
        // which JSON forbids.
        w.raw(k == 0 ? "{" : ",{").key("group").integer(b.group).raw(",").key("inversion").integer(b.inversion);
        w.raw(",").key("chordBox").integer(b.chordBox).raw("}");
    }
    w.raw("]");
}

void writeSavedChords(Writer& w, const ChoiceState& s) {
    w.key("savedChords").raw("[");
    for (std::size_t i = 0; i < s.savedChords.size(); ++i) {
        const SavedChord& chord = s.savedChords[i];
        w.raw(i == 0 ? "{" : ",{").key("label").text(chord.label).raw(",").key("notes").raw("[");
        for (std::size_t j = 0; j < chord.notes.size(); ++j) {
            const MidiNote& n = chord.notes[j];
            w.raw(j == 0 ? "{" : ",{").key("channel").integer(n.channel).raw(",").key("pitch").integer(n.pitch);
            w.raw(",").key("velocity").integer(n.velocity).raw("}");
        }
        // The first bracket closes the note list, so a chord without notes still gets a valid
        // empty one.
        w.raw("],").key("beats").integer(chord.beats).raw("}");
    }
    w.raw("]");
}

}  // namespace

// Writes the values as they are, without checking ranges: a choice outside them gives a stream
// that decodeState refuses. A new field needs a line here, a version-guarded read in the readers
// and a higher kStateVersion.
std::vector<std::uint8_t> encodeState(const ChoiceState& s) {
    std::string text;
    // Only an estimate, 1024 bytes plus 256 per saved chord, to avoid regrowth; a longer text
    // still fits because the string grows.
    text.reserve(1024 + 64 * s.savedChords.size() * 4);
    Writer w(text);
    w.raw("{").key("scale").integer(s.scale).raw(",");
    writeBlocks(w, s);
    w.raw(",").key("order").integer(s.order).raw(",").key("transpose").integer(s.transpose);
    w.raw(",").key("octave").integer(s.octave).raw(",").key("voicing").integer(s.voicing);
    w.raw(",").key("velocity").raw("{").key("min").integer(s.velocityMin).raw(",").key("max").integer(s.velocityMax);
    w.raw("},").key("layoutMode").integer(s.layoutMode).raw(",").key("statusHidden").boolean(s.statusHidden);
    w.raw(",").key("keyboardMode").integer(s.keyboardMode).raw(",");
    w.key("strum").raw("{").key("ms").integer(s.strumMs).raw(",").key("direction").integer(s.strumDirection);
    w.raw("},").key("humanizeMs").integer(s.humanizeMs).raw(",");
    writeSavedChords(w, s);
    w.raw(",").key("follow").boolean(s.follow);
    w.raw(",").key("camera").raw("{").key("x").number(s.camera.x).raw(",").key("y").number(s.camera.y);
    w.raw(",").key("zoom").number(s.camera.zoom).raw(",").key("fitted").boolean(s.camera.fitted);
    w.raw("}}");

    std::vector<std::uint8_t> bytes(kStateHeaderSize + text.size());
    std::memcpy(bytes.data(), kStateMagic, sizeof kStateMagic);
    // Low byte first, the order readVersion expects: version 4 is stored as 04 00 00 00.
    for (std::size_t i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(kStateVersion >> (8 * i));
    std::memcpy(bytes.data() + kStateHeaderSize, text.data(), text.size());
    return bytes;
}

namespace {

// The checks run from cheap to costly, and each relies on the ones before it. Refusals end here,
// but running out of memory can still throw, which is why decodeState wraps the call.
StateCheck decodeOrRaise(const std::uint8_t* bytes, std::size_t size, const std::vector<ScaleShape>& shapes,
                         ChoiceState& out) {
    if (bytes == nullptr || size == 0) return {StateCheck::kEmpty, "the state is empty"};
    if (size > kMaxStateSize)
        return {StateCheck::kTooLarge, "the state has " + std::to_string(size) + " bytes, more than the " +
                                           std::to_string(kMaxStateSize) + " allowed"};
    // Has to come before the magic and version checks, which together read the first eight bytes.
    if (size < kStateHeaderSize) return {StateCheck::kTruncated, "the state ends inside its header"};
    if (std::memcmp(bytes, kStateMagic, sizeof kStateMagic) != 0)
        return {StateCheck::kWrongMagic, "this is not a vela.blocks state"};
    const std::uint32_t version = readVersion(bytes + 4);
    // Tested before parsing, so a newer stream is reported as such even if its contents are no
    // longer JSON this code could read.
    if (version > kStateVersion)
        return {StateCheck::kFutureVersion, "the state was written by a newer version (format " +
                                                std::to_string(version) + "; this one reads up to " +
                                                std::to_string(kStateVersion) + ")"};
    if (version == 0) return {StateCheck::kMalformed, "the state names format version 0"};
    // The null argument means no callback and false means no exceptions: bad text gives a
    // discarded value. A stream that is just a header has empty text and ends up there too.
    const Json root = Json::parse(bytes + kStateHeaderSize, bytes + size, nullptr, false);
    if (root.is_discarded()) return {StateCheck::kMalformed, "the state's fields are not valid JSON"};
    try {
        // Built in a local and moved out only when complete, so a refusal halfway through leaves
        // the caller's choices as they were.
        ChoiceState decoded = readChoices(root, version, shapes);
        out = std::move(decoded);
        return {};
    } catch (const Refusal& refusal) {
        return {refusal.kind, refusal.reason};
    }
}

}  // namespace

StateCheck decodeState(const void* data, std::size_t size, const std::vector<ScaleShape>& shapes,
                       ChoiceState& out) noexcept {
    try {
        return decodeOrRaise(static_cast<const std::uint8_t*>(data), size, shapes, out);
    } catch (...) {
        // Out of memory, or a fault of the JSON library: refused all the same.
        // An empty reason allocates nothing.
        return {StateCheck::kMalformed, {}};
    }
}

}  // namespace vl
