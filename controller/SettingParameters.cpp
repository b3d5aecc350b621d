/*
 * Turns each setting into what a host needs of a parameter: its info, the text of a step, the step
 * a text names, and the change a value makes to the model. Normalized values go through rangeOf(),
 * which maps them to plain steps and back. text() is the one source of step texts: toString()
 * hands them out and fromString() compares typed text with them, so both use the same words.
 * apply() changes the model, and no setting's value is stored here.
 */
#include "SettingParameters.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "ChoiceModel.h"
#include "choices/ChoiceNames.h"
#include "vst3/helpers/UString.h"

namespace vl {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// `list` marks the settings whose steps are names: the host gets kIsList for them, and
// fromString() takes no free number for them.
struct Names {
    const char* title;
    const char* shortTitle;
    const char* unit;
    bool list;
};

// Indexed by the value of Setting, so the rows must keep the order of that enum; a row out of
// place would give a parameter the title and unit of another.
constexpr std::array<Names, kSettingCount> kNames{{
    {"Scale", "Scale", "", true},
    {"Transpose (tonic)", "Tonic", "", true},
    {"Octave", "Octave", "oct", false},
    {"Voicing", "Voicing", "", true},
    {"Keyboard mode", "Keys", "", true},
    {"Strum time", "Strum", "ms", false},
    {"Strum direction", "Str dir", "", true},
    {"Humanize", "Human", "ms", false},
    {"Lowest velocity", "Vel lo", "", false},
    {"Highest velocity", "Vel hi", "", false},
    {"Follow the song", "Follow", "", true},
}};
constexpr std::array<const char*, kStrumDirectionCount> kDirectionNames{"Up", "Down", "Alternate", "Random"};
constexpr std::array<const char*, 2> kSwitchNames{"Off", "On"};

const Names& namesOf(Setting s) { return kNames[static_cast<std::size_t>(s)]; }

// The cast to unsigned char is needed: std::tolower is undefined for negative values, which the
// bytes of non-ASCII text are where char is signed.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A whole number with an optional sign, then only the unit or nothing.
bool parseNumber(const std::string& text, const char* unit, std::int32_t& out) {
    // With the unit "ms", "-35 ms" gives the sign, then 35, then a skipped space and the rest
    // "ms", so `out` becomes -35.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int32_t value = 0;
    std::size_t digits = 0;
    // At most six digits are taken, so `value` stays below 1,000,000 and cannot overflow; a
    // seventh digit is left in the rest and fails the unit check.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 6; ++i, ++digits)
        value = value * 10 + (text[i] - '0');
    if (digits == 0) return false;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::string rest = text.substr(i);
    // The typed text arrives in lower case already, so the unit is lowered to match it.
    if (!rest.empty() && rest != lower(unit)) return false;
    out = negative ? -value : value;
    return true;
}

}  // namespace

bool SettingParameters::info(int32 index, const ChoiceState& defaults, ParameterInfo& info) noexcept {
    if (index < 0 || index >= kCount) return false;
    const auto s = static_cast<Setting>(index);
    const Names& names = namesOf(s);
    info = ParameterInfo{};
    info.id = settingId(s);
    utf8ToUtf16(names.title, info.title, 128);
    utf8ToUtf16(names.shortTitle, info.shortTitle, 128);
    utf8ToUtf16(names.unit, info.units, 128);
    // The host counts the steps between values, one fewer than the values: a switch with two
    // values has a stepCount of 1.
    info.stepCount = rangeOf(s).count - 1;
    info.defaultNormalizedValue = valueIn(defaults, s);
    info.unitId = kRootUnitId;
    info.flags = ParameterInfo::kCanAutomate | (names.list ? ParameterInfo::kIsList : 0);
    return true;
}

std::string SettingParameters::text(Setting s, std::int32_t plain, ScaleCatalog& catalog) {
    // A negative value would turn into a huge index, so it counts as 0 here; the octave and the
    // plain numbers below use `plain` itself.
    const auto at = static_cast<std::size_t>(std::max(plain, 0));
    switch (s) {
        case Setting::scale:
            return catalog.name(std::min(at, kScaleDocumentCount - 1));
        case Setting::transpose:
            return std::string(kNoteNames[at % kNoteNames.size()]);
        case Setting::voicing:
            return std::string(kVoicingNames[std::min(at, kVoicingNames.size() - 1)]);
        case Setting::keyboardMode: {
            std::string name = keyboardModeName(static_cast<KeyboardMode>(at));
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            return name;
        }
        case Setting::strumDirection:
            return kDirectionNames[std::min<std::size_t>(at, kDirectionNames.size() - 1)];
        case Setting::follow:
            return kSwitchNames[std::min<std::size_t>(at, 1)];
        case Setting::octave: {
            std::string shown = std::to_string(plain);
            if (plain > 0) shown.insert(shown.begin(), '+');
            return shown;
        }
        default:
            return std::to_string(plain);
    }
}

bool SettingParameters::toString(Setting s, ParamValue normalized, ScaleCatalog& catalog, String128 string) noexcept {
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (string == nullptr || !(normalized >= 0.0 && normalized <= 1.0)) return false;
    try {
        utf8ToUtf16(text(s, rangeOf(s).plainOf(normalized), catalog).c_str(), string, 128);
        return true;
    } catch (...) {
        return false;
    }
}

bool SettingParameters::fromString(Setting s, const TChar* string, ScaleCatalog& catalog,
                                   ParamValue& normalized) noexcept {
    if (string == nullptr) return false;
    try {
        std::string typed = lower(utf16ToUtf8(string, 128));
        const auto first = typed.find_first_not_of(' ');
        if (first == std::string::npos) return false;
        typed = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
        const SettingRange& range = rangeOf(s);
        // A step's own text first, then the sharp name of a tonic.
        for (std::int32_t k = 0; k < range.count; ++k) {
            const std::int32_t plain = range.first + range.stride * k;
            if (lower(text(s, plain, catalog)) == typed ||
                (s == Setting::transpose && lower(kSharpNoteNames[static_cast<std::size_t>(k)]) == typed)) {
                normalized = range.normalizedOf(plain);
                return true;
            }
        }
        std::int32_t number = 0;
        if (namesOf(s).list || !parseNumber(typed, namesOf(s).unit, number)) return false;
        // The bounds are tested before the rounding, so a number just past an end is refused and
        // not pulled in. On a range from 0 with a stride of 5, 37 gives lround(7.4) = 7 and so the
        // step 35.
        if (number < range.first || number > range.last()) return false;
        const std::int32_t steps = static_cast<std::int32_t>(
            std::lround(static_cast<double>(number - range.first) / static_cast<double>(range.stride)));
        normalized = range.normalizedOf(range.first + range.stride * steps);
        return true;
    } catch (...) {
        return false;
    }
}

// The value is checked before plainOf(), so the casts below get a plain value of the setting's own
// range. After that check only the scale can still fail, when selectScale() refuses it.
bool SettingParameters::apply(VSTStateContext& context, Setting s, ParamValue normalized) {
    if (!(normalized >= 0.0 && normalized <= 1.0)) return false;
    const std::int32_t plain = rangeOf(s).plainOf(normalized);
    ChoiceModel& model = context.getChoices();
    const ChoiceState& now = model.state();
    switch (s) {
        case Setting::scale:
            // The scale it has already keeps its blocks: hosts send every
            // value again after a project loads.
            return plain == now.scale || context.selectScale(static_cast<std::uint8_t>(plain));
        case Setting::transpose:
            model.setTranspose(static_cast<std::int8_t>(plain));
            break;
        case Setting::octave:
            model.setOctave(static_cast<std::int8_t>(plain));
            break;
        case Setting::voicing:
            model.setVoicing(static_cast<std::uint8_t>(plain));
            break;
        case Setting::keyboardMode:
            model.setKeyboardMode(static_cast<std::uint8_t>(plain));
            break;
        case Setting::strumTime:
            model.setStrumMs(static_cast<std::uint8_t>(plain));
            break;
        case Setting::strumDirection:
            model.setStrumDirection(static_cast<std::uint8_t>(plain));
            break;
        case Setting::humanize:
            model.setHumanizeMs(static_cast<std::uint8_t>(plain));
            break;
        case Setting::lowestVelocity:
            // The upper bound is raised with the lower one: with 40..90 set, a lowest velocity of
            // 100 gives max(90, 100) = 100 and the range 100..100.
            model.setVelocityRange(static_cast<std::uint8_t>(plain), std::max<std::uint8_t>(now.velocityMax, plain));
            break;
        case Setting::highestVelocity:
            // The same the other way round: with 40..90 set, a highest velocity of 30 gives
            // min(40, 30) = 30 and the range 30..30.
            model.setVelocityRange(std::min<std::uint8_t>(now.velocityMin, plain), static_cast<std::uint8_t>(plain));
            break;
        case Setting::follow:
            model.setFollow(plain == 1);
            break;
    }
    return true;
}

}  // namespace vl
