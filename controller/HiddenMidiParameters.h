// The MIDI parameters as the controller reports them to a host: hidden
// from the user's parameter lists, not automatable, with titles, texts and
// plain values (the MIDI value itself, 0..127 or 0..16383 for pitch bend).
// The controller keeps none of their values: it always reports the
// defaults, so that a host saves and restores nothing that could come out
// as a controller later.
//
// [main] Every function runs on the host's main thread.
#pragma once

#include "processor/MidiControlParameters.h"
#include "vst3/vst/IEditController.h"

namespace vl {

class HiddenMidiParameters {
public:
    static constexpr Steinberg::int32 kCount = MidiControlParameters::kCount;

    // The info of the parameter at `index` (0..kCount - 1); false for any other index.
    static bool info(Steinberg::int32 index, Steinberg::Vst::ParameterInfo& info) noexcept;
    // The MIDI value as decimal digits; false for a value outside 0..1 or NaN.
    static bool toString(const MidiControlParameter& p, Steinberg::Vst::ParamValue normalized,
                         Steinberg::Vst::String128 string) noexcept;
    // Decimal digits of a MIDI value in range, spaces around allowed; false otherwise.
    static bool fromString(const MidiControlParameter& p, const Steinberg::Vst::TChar* string,
                           Steinberg::Vst::ParamValue& normalized) noexcept;
    static Steinberg::Vst::ParamValue toPlain(const MidiControlParameter& p,
                                              Steinberg::Vst::ParamValue normalized) noexcept {
        return normalized * p.maxValue;
    }
    static Steinberg::Vst::ParamValue toNormalized(const MidiControlParameter& p,
                                                   Steinberg::Vst::ParamValue plain) noexcept;
};

}  // namespace vl
