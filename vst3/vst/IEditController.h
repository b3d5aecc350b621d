// The controller side of a plug-in: parameters, state mirror and the editor.
#pragma once

#include <cstddef>

#include "../base/IBStream.h"
#include "../base/IPluginBase.h"

namespace Steinberg {
// Declared in Steinberg, not in Vst, where it would be a separate type. A forward declaration is
// enough because createView only returns a pointer.
class IPlugView;
}

namespace Steinberg::Vst {

enum KnobModes : KnobMode { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };
constexpr UnitID kRootUnitId = 0;

struct ParameterInfo {
    // Flags combine, and kIsBypass lies above the low 16 bits: kCanAutomate | kIsBypass is
    // 0x10001, which would shrink to plain kCanAutomate in a 16-bit variable.
    enum ParameterFlags : int32 {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };

    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // 0 means continuous; otherwise there are stepCount + 1 states. With 3 there are four states,
    // and a normalized 0.5 maps to min(3, floor(0.5 * 4)) = state 2.
    int32 stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};

// restartComponent's flags.
enum RestartFlags : int32 {
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5,
};

// An edit by the user is a bracket for one parameter: beginEdit, any number of performEdit calls,
// then endEdit. Leaving out endEdit leaves the gesture open for the host.
class IComponentHandler : public FUnknown {
public:
    VL_DECLARE_IID(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

    virtual tresult beginEdit(ParamID id) = 0;                                // slot 3
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;  // slot 4
    virtual tresult endEdit(ParamID id) = 0;                                  // slot 5
    virtual tresult restartComponent(int32 flags) = 0;                        // slot 6
};

// Derives from FUnknown and not from IComponentHandler, so it is obtained with queryInterface
// rather than a cast, and its slots start again at 3.
class IComponentHandler2 : public FUnknown {
public:
    VL_DECLARE_IID(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);

    virtual tresult setDirty(TBool state) = 0;              // slot 3
    virtual tresult requestOpenEditor(FIDString name) = 0;  // slot 4
    // Pairs with finishGroupEdit, around the edits of several parameters that belong together.
    virtual tresult startGroupEdit() = 0;                   // slot 5
    virtual tresult finishGroupEdit() = 0;                  // slot 6
};

class IEditController : public IPluginBase {
public:
    VL_DECLARE_IID(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

    virtual tresult setComponentState(IBStream* state) = 0;                                               // slot 5
    virtual tresult setState(IBStream* state) = 0;                                                        // slot 6
    virtual tresult getState(IBStream* state) = 0;                                                        // slot 7
    virtual int32 getParameterCount() = 0;                                                                // slot 8
    // Takes a position from 0 to getParameterCount() - 1, whereas the methods below take the
    // ParamID found in info.id. The two need not be equal.
    virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;                          // slot 9
    // An array parameter is really a pointer, so sizeof(string) gives the pointer's size; the room
    // is 128 characters, terminator included.
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;  // slot 10
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;    // slot 11
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;                // slot 12
    // Should invert normalizedParamToPlain: for a linear range of 0 to 200, plain 50 gives 0.25
    // and 0.25 gives back 50.
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;                     // slot 13
    virtual ParamValue getParamNormalized(ParamID id) = 0;                                                // slot 14
    // Brings the controller up to date with a value the host already knows; answering it with
    // performEdit would echo the change back.
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;                                 // slot 15
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;                                  // slot 16
    virtual IPlugView* createView(FIDString name) = 0;                                                    // slot 17
};

class IEditController2 : public FUnknown {
public:
    VL_DECLARE_IID(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);

    virtual tresult setKnobMode(KnobMode mode) = 0;     // slot 3
    virtual tresult openHelp(TBool onlyCheck) = 0;      // slot 4
    virtual tresult openAboutBox(TBool onlyCheck) = 0;  // slot 5
};

// The handlers are interfaces alone: one vtable pointer, no data.
static_assert(sizeof(IComponentHandler) == sizeof(void*) && sizeof(IComponentHandler2) == sizeof(void*));
static_assert(kParamValuesChanged == 0x4 && kMidiCCAssignmentChanged == 0x20);

// No padding is needed: 4 bytes of id and three 256-byte strings put stepCount at 772, so the
// double falls on 776, a multiple of 8.
static_assert(sizeof(ParameterInfo) == 792 && alignof(ParameterInfo) == 8);
static_assert(offsetof(ParameterInfo, title) == 4 && offsetof(ParameterInfo, shortTitle) == 260 &&
              offsetof(ParameterInfo, units) == 516 && offsetof(ParameterInfo, stepCount) == 772 &&
              offsetof(ParameterInfo, defaultNormalizedValue) == 776 && offsetof(ParameterInfo, unitId) == 784 &&
              offsetof(ParameterInfo, flags) == 788);

}  // namespace Steinberg::Vst
