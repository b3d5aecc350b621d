// The controller's map from MIDI controllers to parameters: a host that
// receives MIDI controllers hands them to the processor as changes of the
// parameters named here.
#pragma once

#include "../base/FUnknown.h"

namespace Steinberg::Vst {

using CtrlNumber = int16;

// What IMidiMapping can map (0..127 are the control changes), and the
// further numbers a LegacyMIDICCOutEvent may carry.
enum ControllerNumbers : CtrlNumber {
    kCtrlBankSelectMSB = 0,
    kCtrlSustainOnOff = 64,
    kAfterTouch = 128,  // channel pressure
    kPitchBend = 129,   // 14 bits: value = the lower 7, value2 = the upper 7
    kCountCtrlNumber = 130,
    kCtrlProgramChange = 130,  // value = program
    kCtrlPolyPressure = 131,   // value = pitch, value2 = pressure
    kCtrlQuarterFrame = 132,   // value only
};

class IMidiMapping : public FUnknown {
public:
    VL_DECLARE_IID(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);

    // kResultTrue with the parameter's id for a mapped controller, kResultFalse otherwise.
    virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                                ParamID& id) = 0;  // slot 3
};

static_assert(sizeof(CtrlNumber) == 2);

}  // namespace Steinberg::Vst
