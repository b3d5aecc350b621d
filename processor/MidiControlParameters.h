// The plug-in's parameters: one hidden parameter per MIDI controller a
// host can map (control changes 0-127, channel pressure, pitch bend) on each
// of the 16 channels. A host that receives such a message hands it to the
// processor as a change of its parameter; the processor sends it on
// unchanged. Ids, ranges and defaults are defined here once, for the
// processor and the controller alike.
//
// Normalised values are those of the SDK's own MIDI wrappers: a 7-bit value
// v is v / 127, a 14-bit pitch bend b is b / 16383.
//
// A parameter's default lies a quarter step above (or, at the top, below)
// the receiver's reset value, between two MIDI values. No MIDI message
// normalises to it, so a host that re-sends the defaults it was told (at
// session load, activation or after a state) is recognised and sends
// nothing on; every real message, whatever its value, still goes out.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "../vst3/base/Types.h"
#include "../vst3/vst/IMidiMapping.h"

namespace vl {

struct MidiControlParameter {
    Steinberg::Vst::ParamID id;
    std::uint16_t index;       // position in the table
    std::uint8_t control;      // 0..127 control change, 128 channel pressure, 129 pitch bend
    std::uint8_t channel;      // 0..15, after the control as in a controller event
    std::uint16_t maxValue;    // 127, or 16383 for pitch bend
    std::uint16_t resetValue;  // what a receiver holds after a reset; the default shows it
    // Each message counts, also one equal to the last: data entry,
    // increment and decrement, the parameter-number selects and the channel
    // mode messages (all notes off, ...). Other controllers hold a value,
    // and a repeat of the value last sent is not sent again.
    bool repeats;
    double defaultNormalized;
};

class MidiControlParameters {
public:
    static constexpr int kChannels = 16;
    static constexpr int kControls = Steinberg::Vst::kCountCtrlNumber;
    static constexpr int kCount = kChannels * kControls;
    // id = kFirstId | channel << 8 | control: far above any id the plug-in
    // may give other parameters, and readable in a host's log.
    static constexpr Steinberg::Vst::ParamID kFirstId = 0x4D430000;
    // How far from its default a value may lie and still be taken for it
    // (a host may keep values as 32-bit floats); a quarter step of 14 bits
    // is 1.5e-5.
    static constexpr double kDefaultTolerance = 1e-6;

    static constexpr Steinberg::Vst::ParamID idOf(int channel, int control) noexcept {
        return kFirstId | static_cast<Steinberg::Vst::ParamID>(channel) << 8 |
               static_cast<Steinberg::Vst::ParamID>(control);
    }
    // [any] The entry at `index`, 0 <= index < kCount.
    static const MidiControlParameter& at(int index) noexcept;
    // [any] The parameter with this id; null for any other id.
    static const MidiControlParameter* find(Steinberg::Vst::ParamID id) noexcept;
    // [any] The MIDI value a normalised value stands for (rounded to the
    // nearest); -1 for NaN, a value outside 0..1, and the default.
    static int toMidi(const MidiControlParameter& p, double normalized) noexcept {
        return carriesValue(p, normalized) ? nearestMidi(p, normalized) : -1;
    }
    // [any] Whether a normalised value stands for a MIDI value: neither NaN,
    // nor outside 0..1, nor the default.
    static bool carriesValue(const MidiControlParameter& p, double normalized) noexcept {
        return normalized >= 0.0 && normalized <= 1.0 &&
               !(std::fabs(normalized - p.defaultNormalized) < kDefaultTolerance);
    }
    // [any] The MIDI value nearest to a normalised value that carries one.
    static int nearestMidi(const MidiControlParameter& p, double normalized) noexcept {
        return static_cast<int>(normalized * p.maxValue + 0.5);
    }
    static constexpr double toNormalized(const MidiControlParameter& p, int value) noexcept {
        return static_cast<double>(value) / p.maxValue;
    }
};

namespace detail {

constexpr std::uint16_t resetValueOf(int control) noexcept {
    switch (control) {
        case 7:
            return 100;  // channel volume
        case 8:          // balance
        case 10:
            return 64;  // pan
        case 11:
            return 127;  // expression
        case Steinberg::Vst::kPitchBend:
            return 8192;
        default:
            return 0;
    }
}

constexpr bool repeatsOf(int control) noexcept {
    return control == 6 || control == 38 || (control >= 96 && control <= 101) || (control >= 120 && control <= 127);
}

constexpr std::array<MidiControlParameter, MidiControlParameters::kCount> makeMidiControlTable() noexcept {
    std::array<MidiControlParameter, MidiControlParameters::kCount> table{};
    for (int channel = 0; channel < MidiControlParameters::kChannels; ++channel) {
        for (int control = 0; control < MidiControlParameters::kControls; ++control) {
            const int index = channel * MidiControlParameters::kControls + control;
            const std::uint16_t max = control == Steinberg::Vst::kPitchBend ? 16383 : 127;
            const std::uint16_t reset = resetValueOf(control);
            const double between = reset < max ? reset + 0.25 : reset - 0.25;
            table[static_cast<std::size_t>(index)] = {MidiControlParameters::idOf(channel, control),
                                                      static_cast<std::uint16_t>(index),
                                                      static_cast<std::uint8_t>(control),
                                                      static_cast<std::uint8_t>(channel),
                                                      max,
                                                      reset,
                                                      repeatsOf(control),
                                                      between / max};
        }
    }
    return table;
}

inline constexpr std::array<MidiControlParameter, MidiControlParameters::kCount> kMidiControlTable =
    makeMidiControlTable();

}  // namespace detail

inline const MidiControlParameter& MidiControlParameters::at(int index) noexcept {
    return detail::kMidiControlTable[static_cast<std::size_t>(index)];
}

inline const MidiControlParameter* MidiControlParameters::find(Steinberg::Vst::ParamID id) noexcept {
    if ((id & 0xFFFFF000u) != kFirstId) return nullptr;
    const int channel = static_cast<int>(id >> 8 & 0xF);
    const int control = static_cast<int>(id & 0xFF);
    if (control >= kControls) return nullptr;
    return &detail::kMidiControlTable[static_cast<std::size_t>(channel * kControls + control)];
}

}  // namespace vl
