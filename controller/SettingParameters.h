// The settings as the controller reports them to a host: visible,
// automatable parameters with titles, short titles, units, steps and a
// text for every step that reads back to it. Their values are the model's:
// the controller keeps none of its own.
//
// [main] Every function runs on the host's main thread.
#pragma once

#include <string>

#include "ScaleCatalog.h"
#include "VSTStateContext.h"
#include "choices/Settings.h"
#include "vst3/vst/IEditController.h"

namespace vl {

class SettingParameters {
public:
    // The settings shown, by index: ids 1..kCount in order (a later setting
    // takes the next id and never moves these).
    static constexpr Steinberg::int32 kCount = static_cast<Steinberg::int32>(kSettingCount);

    // The setting of a parameter id the controller shows; false for any other.
    static bool find(Steinberg::Vst::ParamID id, Setting& out) noexcept {
        return settingOfId(id, out) && static_cast<Steinberg::int32>(out) < kCount;
    }
    // The info of the parameter at `index` (0..kCount - 1), its default that
    // of `defaults`; false for any other index.
    static bool info(Steinberg::int32 index, const ChoiceState& defaults, Steinberg::Vst::ParameterInfo& info) noexcept;
    // The text of a step, "Drop 2", "Eb", "-3" or "35"; false outside 0..1 or NaN.
    static bool toString(Setting s, Steinberg::Vst::ParamValue normalized, ScaleCatalog& catalog,
                         Steinberg::Vst::String128 string) noexcept;
    // The step a text names, letter case and spaces around aside; a number
    // (a unit after it allowed) in range goes to the nearest step. False for
    // any other text.
    static bool fromString(Setting s, const Steinberg::Vst::TChar* string, ScaleCatalog& catalog,
                           Steinberg::Vst::ParamValue& normalized) noexcept;
    // The normalized value of the setting in `choices`.
    static Steinberg::Vst::ParamValue valueIn(const ChoiceState& choices, Setting s) noexcept {
        return rangeOf(s).normalizedOf(settingsOf(choices)[s]);
    }
    // Makes the model's choice the value's step; false, changing nothing,
    // for a value outside 0..1 or NaN. A bound of the velocity range moved
    // past the other takes it along.
    static bool apply(VSTStateContext& context, Setting s, Steinberg::Vst::ParamValue normalized);

    // [any] The text of a plain value on its setting's steps.
    static std::string text(Setting s, std::int32_t plain, ScaleCatalog& catalog);
};

}  // namespace vl
