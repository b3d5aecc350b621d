/*
 * Answers a host's questions about one MIDI parameter from its row in MidiControlParameters: its
 * description, its value as text, and typed text or a plain value as a normalized one. Nothing is
 * stored between calls. Texts are composed as chars in small local buffers and then converted into
 * the host's 128-unit UTF-16 strings. The functions that can refuse do so before they write their
 * output.
 */
#include "HiddenMidiParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vst3/helpers/UString.h"

namespace vl {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// "CC 64", "channel pressure" or "pitch bend"; channels counted from 1 as players name them.
void titles(const MidiControlParameter& p, char* title, char* shortTitle, std::size_t size) noexcept {
    const int channel = p.channel + 1;
    if (p.control == kAfterTouch) {
        std::snprintf(title, size, "MIDI channel pressure, channel %d", channel);
        std::snprintf(shortTitle, size, "Pressure %d", channel);
    } else if (p.control == kPitchBend) {
        std::snprintf(title, size, "MIDI pitch bend, channel %d", channel);
        std::snprintf(shortTitle, size, "Bend %d", channel);
    } else {
        std::snprintf(title, size, "MIDI CC %d, channel %d", p.control, channel);
        std::snprintf(shortTitle, size, "CC%d/%d", p.control, channel);
    }
}

}  // namespace

bool HiddenMidiParameters::info(int32 index, ParameterInfo& info) noexcept {
    if (index < 0 || index >= kCount) return false;
    const MidiControlParameter& p = MidiControlParameters::at(index);
    info = ParameterInfo{};
    info.id = p.id;
    // titles gets a single size for both buffers, so the two must stay equally large.
    char title[64];
    char shortTitle[64];
    titles(p, title, shortTitle, sizeof title);
    utf8ToUtf16(title, info.title, 128);
    utf8ToUtf16(shortTitle, info.shortTitle, 128);
    // Steps are one fewer than values: 0..127 has 128 values and 127 steps.
    info.stepCount = p.maxValue;
    info.defaultNormalizedValue = p.defaultNormalized;
    info.unitId = kRootUnitId;
    info.flags = ParameterInfo::kIsHidden;
    return true;
}

bool HiddenMidiParameters::toString(const MidiControlParameter& p, ParamValue normalized, String128 string) noexcept {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (string == nullptr || !(normalized >= 0.0 && normalized <= 1.0)) return false;
    char text[16];
    // Rounds to the nearest MIDI value: 0.5 of 127 is 63.5 and reads "64".
    std::snprintf(text, sizeof text, "%ld", std::lround(normalized * p.maxValue));
    utf8ToUtf16(text, string, 128);
    return true;
}

bool HiddenMidiParameters::fromString(const MidiControlParameter& p, const TChar* string,
                                      ParamValue& normalized) noexcept {
    if (string == nullptr) return false;
    std::size_t i = 0;
    while (i < 128 && string[i] == u' ') ++i;
    long value = 0;
    std::size_t digits = 0;
    // Six digits at most keep the value below 1000000, so it cannot overflow; a seventh digit ends
    // the loop and fails the end test below.
    for (; i < 128 && string[i] >= u'0' && string[i] <= u'9' && digits < 6; ++i, ++digits)
        value = value * 10 + (string[i] - u'0');
    while (i < 128 && string[i] == u' ') ++i;
    // The index is tested before the character, so nothing past 128 units is read. "64 " passes;
    // "64x", "128" for a 0..127 controller and a text without digits do not.
    if (digits == 0 || i >= 128 || string[i] != 0 || value > p.maxValue) return false;
    normalized = MidiControlParameters::toNormalized(p, static_cast<int>(value));
    return true;
}

ParamValue HiddenMidiParameters::toNormalized(const MidiControlParameter& p, ParamValue plain) noexcept {
    // NaN would pass through clamp unchanged, so it is answered first.
    if (std::isnan(plain)) return p.defaultNormalized;
    return std::clamp(plain / p.maxValue, 0.0, 1.0);
}

}  // namespace vl
